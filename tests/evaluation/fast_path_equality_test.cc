// The evaluation's fast path (one pass for both blocks, selection instead of
// a sort, per-pixel outputs only on request) against the straightforward
// evaluation, kept here as the reference: one pass per block, a full sort of
// the absolute errors, and every output filled.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "evaluation/disparity_evaluation.h"
#include "tools/synthetic_scene.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct Reference {
  EvaluationResult result;
  BadPixelMaps label_maps;
  SignedErrors signed_errors;
};

// One evaluation, step by step as the metrics are defined.
Reference EvaluateStraightforwardly(bool is_non_occluded_only, int32_t width,
                                    const std::vector<float>& reconstruction,
                                    const std::vector<float>& ground_truth,
                                    const std::vector<uint8_t>& mask) {
  const size_t n_pixels = reconstruction.size();
  Reference reference;
  for (std::vector<PixelLabel>& map : reference.label_maps) {
    map.assign(n_pixels, kGood);
  }
  reference.signed_errors.assign(n_pixels, 0.0f);
  std::vector<float> errors;
  uint64_t evaluated = 0;
  uint64_t bad[4] = {0, 0, 0, 0};
  double sum = 0;
  double sum_of_squares = 0;
  for (size_t i = 0; i < n_pixels; ++i) {
    const float r = reconstruction[i];
    const float g = ground_truth[i];
    if (!std::isfinite(g) || (is_non_occluded_only && mask[i] != 255)) {
      for (std::vector<PixelLabel>& map : reference.label_maps) {
        map[i] = kExcluded;
      }
      continue;
    }
    ++evaluated;
    if (!std::isfinite(r)) continue;
    if (r > static_cast<float>(width) || r < -static_cast<float>(width)) {
      continue;
    }
    const float e = r - g;
    reference.signed_errors[i] = e;
    const float a = std::fabs(e);
    errors.push_back(a);
    sum += static_cast<double>(a);
    sum_of_squares += static_cast<double>(e * e);
    for (int t = 0; t < 4; ++t) {
      if (!(a > kBadPixelThresholds[t])) break;
      ++bad[t];
      reference.label_maps[t][i] =
          mask[i] == 255 ? kBadNonOccluded : kBadOccluded;
    }
  }
  std::sort(errors.begin(), errors.end());
  const size_t n = errors.size();
  EvaluationResult& result = reference.result;
  result.coverage =
      n == evaluated ? 1.0
                     : static_cast<double>(n) / static_cast<double>(evaluated);
  double* bad_fields[] = {&result.bad_0_5, &result.bad_1_0, &result.bad_2_0,
                          &result.bad_4_0};
  double* percentiles[] = {&result.a50, &result.a90, &result.a95, &result.a99};
  const float fractions[] = {0.5f, 0.9f, 0.95f, 0.99f};
  if (n == 0) {
    for (double* field : bad_fields) *field = 1;
    result.avgerr = result.rms = std::numeric_limits<double>::infinity();
    for (double* field : percentiles) {
      *field = std::numeric_limits<double>::infinity();
    }
    return reference;
  }
  for (int t = 0; t < 4; ++t) *bad_fields[t] = static_cast<double>(bad[t]) / n;
  result.avgerr = sum / n;
  result.rms = std::sqrt(static_cast<float>(sum_of_squares / n));
  for (int q = 0; q < 4; ++q) {
    const float position = std::floor(static_cast<float>(n) * fractions[q]);
    *percentiles[q] = errors[static_cast<size_t>(position)];
  }
  return reference;
}

// Compares bit patterns, so that -0 and 0 or two NaNs are not confused.
std::vector<uint64_t> BitsOf(const EvaluationResult& r) {
  std::vector<uint64_t> bits;
  for (double value : {r.coverage, r.bad_0_5, r.bad_1_0, r.bad_2_0, r.bad_4_0,
                       r.avgerr, r.rms, r.a50, r.a90, r.a95, r.a99}) {
    uint64_t pattern;
    std::memcpy(&pattern, &value, sizeof(pattern));
    bits.push_back(pattern);
  }
  return bits;
}

void ExpectSameAsReference(int32_t width, int32_t height,
                           const std::vector<float>& reconstruction,
                           const std::vector<float>& ground_truth,
                           const std::vector<uint8_t>& mask) {
  const Reference non_occluded = EvaluateStraightforwardly(
      true, width, reconstruction, ground_truth, mask);
  const Reference all = EvaluateStraightforwardly(false, width, reconstruction,
                                                  ground_truth, mask);
  EvaluationResult fast_non_occluded;
  EvaluationResult fast_all;
  BadPixelMaps label_maps;
  SignedErrors signed_errors;
  const FloatImage reconstruction_map{width, height, reconstruction};
  const FloatImage ground_truth_map{width, height, ground_truth};
  EvaluateDisparity(reconstruction_map, ground_truth_map, mask,
                    &fast_non_occluded, &fast_all, &label_maps, &signed_errors);
  EXPECT_EQ(BitsOf(non_occluded.result), BitsOf(fast_non_occluded));
  EXPECT_EQ(BitsOf(all.result), BitsOf(fast_all));
  EXPECT_TRUE(all.label_maps == label_maps);
  EXPECT_TRUE(all.signed_errors == signed_errors);

  // Without the per-pixel outputs the metrics stay the same.
  EvaluationResult bare_non_occluded;
  EvaluationResult bare_all;
  EvaluateDisparity(reconstruction_map, ground_truth_map, mask,
                    &bare_non_occluded, &bare_all, nullptr, nullptr);
  EXPECT_EQ(BitsOf(fast_non_occluded), BitsOf(bare_non_occluded));
  EXPECT_EQ(BitsOf(fast_all), BitsOf(bare_all));
}

TEST(FastPathEqualityTest, SmallCases) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    int32_t width;
    std::vector<float> reconstruction;
    std::vector<float> ground_truth;
    std::vector<uint8_t> mask;
  };
  const Case kCases[] = {
      {"worked example",
       4,
       {1.25f, kInfinity, 7, 0},
       {1, 2, 4, 3},
       {255, 255, 128, 255}},
      {"nothing evaluated", 2, {1, 2}, {kInfinity, nan}, {255, 255}},
      {"nothing non-occluded", 2, {1, 2}, {1.5f, 0}, {0, 254}},
      {"nothing covered", 2, {nan, 3}, {1, 1}, {255, 0}},
      {"every pixel covered, mixed mask",
       3,
       {0, 1, 2, 3, -3, 0.5f},
       {0.5f, 2, 4, 8, 1, 0.5f},
       {255, 0, 128, 255, 1, 255}},
      {"thresholds exactly",
       5,
       {0.5f, 1, 2, 4, 4.5f},
       {0, 0, 0, 0, 0},
       {255, 128, 255, 128, 255}},
      {"bounds of the width",
       2,
       {2, -2, std::nextafter(2.0f, 3.0f), -kInfinity},
       {0, 0, 0, 0},
       {255, 0, 255, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ExpectSameAsReference(
        c.width, static_cast<int32_t>(c.reconstruction.size()) / c.width,
        c.reconstruction, c.ground_truth, c.mask);
  }
}

TEST(FastPathEqualityTest, BenchmarkSizedScene) {
  const SyntheticScene scene = MakeSyntheticScene(3000, 2000, 7);
  ExpectSameAsReference(scene.ground_truth.width, scene.ground_truth.height,
                        scene.reconstruction.pixels, scene.ground_truth.pixels,
                        scene.mask);
}

}  // namespace
