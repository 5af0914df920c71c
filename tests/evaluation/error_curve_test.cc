// The error curves: at which errors they are given, and that each point is
// the exact fraction of evaluated pixels whose error is at most its error.

#include "evaluation/error_curve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "evaluation/error_order.h"
#include "evaluation/metric_options.h"
#include "tools/synthetic_scene.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

TEST(ErrorCurveErrorsTest, AreTheTopsOfGroupsFromJustAboveATenthTo100) {
  const std::vector<float>& errors = ErrorCurveErrors();
  ASSERT_EQ(static_cast<size_t>(kErrorCurvePointCount), errors.size());
  for (size_t k = 0; k < errors.size(); ++k) {
    SCOPED_TRACE(k);
    // The largest float of its group of equal upper halves.
    EXPECT_EQ(0xFFFFu, BitPattern(errors[k]) & 0xFFFF);
    // The next float up is 1, 1.25, 1.5 or 1.75 times a power of two.
    int exponent = 0;
    const float edge = std::nextafter(errors[k], kInfinity);
    const float fraction = std::frexp(edge, &exponent) * 8;
    EXPECT_TRUE(fraction == 4 || fraction == 5 || fraction == 6 ||
                fraction == 7)
        << edge;
    if (k > 0) {
      EXPECT_LT(errors[k - 1], errors[k]);
    }
  }
  // 1.75 / 16 is the first edge above 0.1, 1.5 × 64 the last below 100.
  EXPECT_EQ(0.109375f, std::nextafter(errors.front(), kInfinity));
  EXPECT_EQ(96.0f, std::nextafter(errors.back(), kInfinity));
}

// The default thresholds, whose points every curve of a plain run has.
const std::vector<float> kThresholds = MetricOptions().thresholds;

// The fraction of the evaluated pixels whose error (in float, as the
// evaluation takes it) is at most each error of the curve, by counting.
ErrorCurve CountedCurve(const FloatImage& reconstruction,
                        const FloatImage& ground_truth, const GrayImage& mask,
                        bool is_non_occluded) {
  const float bound = static_cast<float>(ground_truth.width);
  const std::vector<float> errors = ErrorCurveErrors(kThresholds);
  uint64_t evaluated = 0;
  std::vector<uint64_t> at_most(errors.size(), 0);
  for (size_t i = 0; i < reconstruction.pixels.size(); ++i) {
    const float g = ground_truth.pixels[i];
    const float r = reconstruction.pixels[i];
    if (!std::isfinite(g) || (is_non_occluded && mask[i] != 255)) continue;
    ++evaluated;
    if (!std::isfinite(r) || r > bound || r < -bound) continue;
    const float error = std::fabs(r - g);
    for (size_t k = 0; k < at_most.size(); ++k) {
      at_most[k] += error <= errors[k];
    }
  }
  ErrorCurve curve;
  for (const uint64_t count : at_most) {
    curve.push_back(evaluated == 0 ? 1.0
                                   : static_cast<double>(count) /
                                         static_cast<double>(evaluated));
  }
  return curve;
}

struct CurveCase {
  const char* name;
  FloatImage reconstruction;
  FloatImage ground_truth;
  GrayImage mask;
};

std::vector<CurveCase> CurveCases() {
  std::vector<CurveCase> cases;
  // Errors exactly at a curve's error and at the next float above it, on
  // both sides of a group's edge, and at 0, uncovered and not evaluated.
  const float at = ErrorCurveErrors()[13];  // just below 1
  const float above = std::nextafter(at, kInfinity);
  cases.push_back({"edges",
                   {4, 2, {10 + at, 10 + above, 10, kInfinity, 3, 5, 7, 100}},
                   {4, 2, {10, 10, 10, 10, 3 + at, kInfinity, 7, 7}},
                   {255, 255, 128, 255, 255, 255, 0, 255}});
  // Errors of exactly 2 and of the floats beside it: the point just below
  // 2 counts none of them, the threshold's point at 2 two.
  const float below_two = std::nextafter(2.0f, 0.0f);
  const float above_two = std::nextafter(2.0f, kInfinity);
  cases.push_back({"errors of 2",
                   {3, 2, {3, 3, 1 + below_two, 1 + above_two, 1, kInfinity}},
                   {3, 2, {1, 1, 1, 1, 1, 1}},
                   {255, 255, 255, 255, 255, 255}});
  cases.push_back({"nothing evaluated",
                   {2, 1, {1, 2}},
                   {2, 1, {kInfinity, kInfinity}},
                   {255, 255}});
  const SyntheticScene scene = MakeSyntheticScene(60, 40, 7);
  cases.push_back({"synthetic scene", scene.reconstruction, scene.ground_truth,
                   scene.mask});
  return cases;
}

TEST(ComputeErrorCurveTest, IsTheExactFractionAtEachError) {
  for (const CurveCase& c : CurveCases()) {
    SCOPED_TRACE(c.name);
    MetricValues non_occluded, all;
    ErrorHistogram non_occluded_errors, all_errors;
    EvaluateDisparity(ViewOf(c.reconstruction), ViewOf(c.ground_truth),
                      c.mask.data(), MetricOptions(), &non_occluded, &all,
                      nullptr, nullptr, &non_occluded_errors, &all_errors);
    EXPECT_EQ(CountedCurve(c.reconstruction, c.ground_truth, c.mask, true),
              ComputeErrorCurve(non_occluded_errors, kThresholds));
    EXPECT_EQ(CountedCurve(c.reconstruction, c.ground_truth, c.mask, false),
              ComputeErrorCurve(all_errors, kThresholds));
  }
}

TEST(ErrorCurveErrorsTest, TheThresholdsAreAmongThePoints) {
  const std::vector<float>& fixed = ErrorCurveErrors();
  struct Case {
    const char* name;
    std::vector<float> thresholds;
    size_t points;
  };
  // 1.9999999 is a fixed point itself, and comes once.
  const Case kCases[] = {{"the default ones", {0.5f, 1, 2, 4}, 44},
                         {"0 and 1000", {0, 1000}, 42},
                         {"one of the fixed errors", {fixed[17], 3}, 41},
                         {"none", {}, 40}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> errors = ErrorCurveErrors(c.thresholds);
    EXPECT_EQ(c.points, errors.size());
    EXPECT_TRUE(std::is_sorted(errors.begin(), errors.end()));
    for (const float t : c.thresholds) {
      EXPECT_EQ(1, std::count(errors.begin(), errors.end(), t)) << t;
    }
    for (const float e : fixed) {
      EXPECT_EQ(1, std::count(errors.begin(), errors.end(), e)) << e;
    }
  }
}

TEST(ComputeErrorCurveTest, APointAtAThresholdIsCoveredLessBadOverPixels) {
  // Five evaluated pixels, one not covered; errors 0, 2, 2 and 3, at the
  // default thresholds. Just below 2 one pixel is at most the error, at 2
  // three: (4 - 1) / 5, as bad_2_0 counts 1 of 4 above 2; at 4 all four.
  const FloatImage reconstruction{5, 1, {1, 3, 3, 4, kInfinity}};
  const FloatImage ground_truth{5, 1, {1, 1, 1, 1, 1}};
  const GrayImage mask(5, 255);
  MetricValues non_occluded, all;
  ErrorHistogram non_occluded_errors, all_errors;
  EvaluateDisparity(ViewOf(reconstruction), ViewOf(ground_truth), mask.data(),
                    MetricOptions(), &non_occluded, &all, nullptr, nullptr,
                    &non_occluded_errors, &all_errors);
  const std::vector<float> errors = ErrorCurveErrors(kThresholds);
  const ErrorCurve curve = ComputeErrorCurve(all_errors, kThresholds);
  const auto at = [&](float error) {
    return curve[std::find(errors.begin(), errors.end(), error) -
                 errors.begin()];
  };
  EXPECT_EQ(1.0 / 5, at(std::nextafter(2.0f, 0.0f)));
  EXPECT_EQ(3.0 / 5, at(2));
  EXPECT_EQ(1.0 / 5, at(1));
  EXPECT_EQ(4.0 / 5, at(4));
  EXPECT_EQ(0.25, ResultOf(all).bad_2_0);
  // Past 3 every covered pixel is counted: the coverage.
  EXPECT_EQ(4.0 / 5, curve.back());
}

TEST(ComputeErrorCurveTest, TheCountsChangeNoResult) {
  for (const CurveCase& c : CurveCases()) {
    SCOPED_TRACE(c.name);
    MetricValues plain[2], with_counts[2];
    BadPixelMaps maps[2];
    SignedErrors errors[2];
    ErrorHistogram histograms[2];
    const FloatImageView r = ViewOf(c.reconstruction);
    const FloatImageView g = ViewOf(c.ground_truth);
    EvaluateDisparity(r, g, c.mask.data(), MetricOptions(), &plain[0],
                      &plain[1], &maps[0], &errors[0], nullptr, nullptr);
    EvaluateDisparity(r, g, c.mask.data(), MetricOptions(), &with_counts[0],
                      &with_counts[1], &maps[1], &errors[1], &histograms[0],
                      &histograms[1]);
    // Bit for bit, NaN or not.
    for (int b = 0; b < 2; ++b) {
      ASSERT_EQ(plain[b].size(), with_counts[b].size());
      EXPECT_EQ(0, std::memcmp(plain[b].data(), with_counts[b].data(),
                               plain[b].size() * sizeof(double)));
    }
    EXPECT_EQ(maps[0], maps[1]);
    EXPECT_EQ(errors[0], errors[1]);
    EXPECT_EQ(ErrorOrder::kHalves, histograms[1].upper_counts.size());
  }
}

TEST(ComputeErrorCurveTest, RisesTowardsTheCoverage) {
  const SyntheticScene scene = MakeSyntheticScene(60, 40, 9);
  MetricValues non_occluded, all;
  ErrorHistogram non_occluded_errors, all_errors;
  EvaluateDisparity(ViewOf(scene.reconstruction), ViewOf(scene.ground_truth),
                    scene.mask.data(), MetricOptions(), &non_occluded, &all,
                    nullptr, nullptr, &non_occluded_errors, &all_errors);
  for (const auto& block : {std::make_pair(&non_occluded_errors, &non_occluded),
                            std::make_pair(&all_errors, &all)}) {
    const ErrorCurve curve = ComputeErrorCurve(*block.first, kThresholds);
    for (size_t k = 1; k < curve.size(); ++k) EXPECT_LE(curve[k - 1], curve[k]);
    // Uncovered pixels are never at most any error.
    EXPECT_LE(curve.back(), ResultOf(*block.second).coverage);
    EXPECT_GT(curve.back(), 0.5);
  }
}

}  // namespace
