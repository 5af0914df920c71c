// The evaluation's fast path (one pass for both blocks, selection instead of
// a sort, per-pixel outputs only on request) against the reference
// evaluation: one pass per block, a full sort of the absolute errors, and
// every output filled.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "evaluation/disparity_evaluation.h"
#include "reference/reference_evaluation.h"
#include "tools/synthetic_scene.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

void ExpectSameAsReference(int32_t width, int32_t height,
                           const std::vector<float>& reconstruction,
                           const std::vector<float>& ground_truth,
                           const std::vector<uint8_t>& mask) {
  const FloatImage reconstruction_map{
      width, height, FloatPixels(reconstruction.begin(), reconstruction.end())};
  const FloatImage ground_truth_map{
      width, height, FloatPixels(ground_truth.begin(), ground_truth.end())};
  ReferenceEvaluation reference;
  EvaluateByReference(reconstruction_map, ground_truth_map, mask, &reference);
  EvaluationResult fast_non_occluded;
  EvaluationResult fast_all;
  BadPixelMaps label_maps;
  SignedErrors signed_errors;
  EvaluateDisparity(reconstruction_map, ground_truth_map, mask,
                    &fast_non_occluded, &fast_all, &label_maps, &signed_errors);
  EXPECT_EQ(MetricBits(reference.non_occluded, reference.all),
            MetricBits(fast_non_occluded, fast_all));
  EXPECT_TRUE(reference.label_maps == label_maps);
  EXPECT_TRUE(SignedErrorBits(reference.signed_errors) ==
              SignedErrorBits(signed_errors));

  // Without the per-pixel outputs the metrics stay the same.
  EvaluationResult bare_non_occluded;
  EvaluationResult bare_all;
  EvaluateDisparity(reconstruction_map, ground_truth_map, mask,
                    &bare_non_occluded, &bare_all, nullptr, nullptr);
  EXPECT_EQ(MetricBits(fast_non_occluded, fast_all),
            MetricBits(bare_non_occluded, bare_all));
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
                        std::vector<float>(scene.reconstruction.pixels.begin(),
                                           scene.reconstruction.pixels.end()),
                        std::vector<float>(scene.ground_truth.pixels.begin(),
                                           scene.ground_truth.pixels.end()),
                        scene.mask);
}

}  // namespace
