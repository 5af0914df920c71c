// The evaluation's fast path (one pass for both blocks, selection instead of
// a sort, per-pixel outputs only on request) against the reference
// evaluation: one pass per block, a full sort of the absolute errors, and
// every output filled; with the default metrics and with sets of options.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "evaluation/disparity_evaluation.h"
#include "reference/reference_evaluation.h"
#include "tools/synthetic_scene.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

void ExpectSameAsReference(int32_t width, int32_t height,
                           const std::vector<float>& reconstruction,
                           const std::vector<float>& ground_truth,
                           const GrayImage& mask) {
  const FloatImage reconstruction_map{
      width, height, FloatPixels(reconstruction.begin(), reconstruction.end())};
  const FloatImage ground_truth_map{
      width, height, FloatPixels(ground_truth.begin(), ground_truth.end())};
  ReferenceEvaluation reference;
  EvaluateByReference(reconstruction_map, ground_truth_map, mask, &reference);
  const FloatImageView r{width, height, reconstruction.data()};
  const FloatImageView g{width, height, ground_truth.data()};
  const MetricOptions defaults;
  MetricValues fast_non_occluded;
  MetricValues fast_all;
  BadPixelMaps label_maps;
  SignedErrors signed_errors;
  EvaluateDisparity(r, g, mask.data(), defaults, &fast_non_occluded, &fast_all,
                    &label_maps, &signed_errors, nullptr, nullptr);
  EXPECT_EQ(MetricBits(reference.non_occluded, reference.all),
            MetricBits(fast_non_occluded, fast_all));
  EXPECT_TRUE(reference.label_maps == label_maps);
  EXPECT_TRUE(SignedErrorBits(reference.signed_errors) ==
              SignedErrorBits(signed_errors));

  // Without the per-pixel outputs the metrics stay the same.
  MetricValues bare_non_occluded;
  MetricValues bare_all;
  EvaluateDisparity(r, g, mask.data(), defaults, &bare_non_occluded, &bare_all,
                    nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(MetricBits(fast_non_occluded, fast_all),
            MetricBits(bare_non_occluded, bare_all));
}

std::vector<Percentile> PercentilesOf(const std::vector<double>& values) {
  std::vector<Percentile> percentiles;
  for (const double p : values) percentiles.push_back(PercentileOf(p));
  return percentiles;
}

// Sets of metric options that each change one thing, at the bounds that
// CheckMetricOptions allows, and then all at once. The small cases' true
// disparities are below 10 and the scene's from 270 to 936, so each has a
// maximum that cuts some of its pixels. The reference takes more than a
// second per set on the scene, which gets only the sets marked for it:
// those whose thresholds and ranks lie furthest from the defaults.
struct NamedOptions {
  const char* name;
  MetricOptions options;
  bool is_for_the_scene = false;
};

std::vector<NamedOptions> OptionSets() {
  const std::vector<float> twelve_thresholds = {
      0, 0.1f, 0.25f, 0.5f, 0.75f, 1, 1.5f, 2, 3, 4, 10, 1000};
  const std::vector<Percentile> twelve_percentiles =
      PercentilesOf({0.1, 1, 5, 10, 25, 33.3, 50, 66.7, 75, 90, 99.9, 99.99});
  std::vector<NamedOptions> sets;
  // The options of a new set, to change before the next is added.
  const auto add = [&sets](const char* name,
                           bool is_for_the_scene) -> MetricOptions& {
    sets.push_back({name, MetricOptions(), is_for_the_scene});
    return sets.back().options;
  };
  add("defaults", false);
  add("thresholds 0, 0.25 and large ones", true).thresholds = {0, 0.25f, 3, 100,
                                                               1e6f};
  add("twelve thresholds", false).thresholds = twelve_thresholds;
  add("percentiles 0.1, 12.5, 99.9 and 99.99", true).percentiles =
      PercentilesOf({0.1, 12.5, 99.9, 99.99});
  add("twelve percentiles", false).percentiles = twelve_percentiles;
  add("outlier rate", false).has_outlier_rate = true;
  add("maximum disparity 2", false).max_disparity = 2;
  add("maximum disparity 600", false).max_disparity = 600;
  MetricOptions& together = add("all together", true);
  together.thresholds = twelve_thresholds;
  together.percentiles = twelve_percentiles;
  together.has_outlier_rate = true;
  together.max_disparity = 600;
  for (const NamedOptions& set : sets) {
    std::string reason;
    EXPECT_TRUE(CheckMetricOptions(set.options, &reason)) << set.name;
  }
  return sets;
}

// The options version of the fast path against the reference evaluation
// with the same options, for every set of OptionSets, or only those marked
// for the scene.
void ExpectSameAsReferenceWithOptions(const FloatImage& reconstruction,
                                      const FloatImage& ground_truth,
                                      const GrayImage& mask,
                                      bool is_the_scene) {
  const FloatImageView r{reconstruction.width, reconstruction.height,
                         reconstruction.pixels.data()};
  const FloatImageView g{ground_truth.width, ground_truth.height,
                         ground_truth.pixels.data()};
  for (const NamedOptions& set : OptionSets()) {
    if (is_the_scene && !set.is_for_the_scene) continue;
    SCOPED_TRACE(set.name);
    ReferenceValues reference;
    EvaluateByReference(reconstruction, ground_truth, mask, set.options,
                        &reference);
    ASSERT_EQ(MetricKeysOf(set.options).size(), reference.all.size());
    MetricValues non_occluded;
    MetricValues all;
    BadPixelMaps label_maps;
    SignedErrors signed_errors;
    EvaluateDisparity(r, g, mask.data(), set.options, &non_occluded, &all,
                      &label_maps, &signed_errors, nullptr, nullptr);
    EXPECT_EQ(MetricBits(reference.non_occluded, reference.all),
              MetricBits(non_occluded, all));
    EXPECT_EQ(set.options.thresholds.size(), label_maps.size());
    EXPECT_TRUE(reference.label_maps == label_maps);
    EXPECT_TRUE(SignedErrorBits(reference.signed_errors) ==
                SignedErrorBits(signed_errors));

    MetricValues bare_non_occluded;
    MetricValues bare_all;
    EvaluateDisparity(r, g, mask.data(), set.options, &bare_non_occluded,
                      &bare_all, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(MetricBits(non_occluded, all),
              MetricBits(bare_non_occluded, bare_all));
  }
}

TEST(FastPathEqualityTest, SmallCases) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    int32_t width;
    std::vector<float> reconstruction;
    std::vector<float> ground_truth;
    GrayImage mask;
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
    const int32_t height =
        static_cast<int32_t>(c.reconstruction.size()) / c.width;
    ExpectSameAsReference(c.width, height, c.reconstruction, c.ground_truth,
                          c.mask);
    ExpectSameAsReferenceWithOptions(
        {c.width, height,
         FloatPixels(c.reconstruction.begin(), c.reconstruction.end())},
        {c.width, height,
         FloatPixels(c.ground_truth.begin(), c.ground_truth.end())},
        c.mask, false);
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
  ExpectSameAsReferenceWithOptions(scene.reconstruction, scene.ground_truth,
                                   scene.mask, true);
}

}  // namespace
