#include "evaluation/disparity_evaluation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "evaluation/threaded_evaluation.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr double kDoubleInfinity = std::numeric_limits<double>::infinity();

// EvaluateDisparity with the default options over the given pixels, whose
// covered values are bound by `width`; `height` only says what the maps
// would be, as the pass visits every pixel given.
void EvaluateMaps(int32_t width, int32_t height,
                  const std::vector<float>& reconstruction,
                  const std::vector<float>& ground_truth, const GrayImage& mask,
                  EvaluationResult* non_occluded, EvaluationResult* all,
                  BadPixelMaps* label_maps, SignedErrors* signed_errors) {
  const FloatImageView pixels = {static_cast<int32_t>(reconstruction.size()), 1,
                                 reconstruction.data()};
  MetricValues non_occluded_values;
  MetricValues all_values;
  EvaluateDisparity(pixels, {width, height, ground_truth.data()}, mask.data(),
                    MetricOptions(), &non_occluded_values, &all_values,
                    label_maps, signed_errors, nullptr, nullptr);
  *non_occluded = ResultOf(non_occluded_values);
  *all = ResultOf(all_values);
}

// Both evaluations of maps given row by row; the mask defaults to all 255.
struct Evaluation {
  EvaluationResult non_occluded;
  EvaluationResult all;
  BadPixelMaps label_maps;
  SignedErrors signed_errors;
};

Evaluation Evaluate(int32_t width, const std::vector<float>& reconstruction,
                    const std::vector<float>& ground_truth,
                    GrayImage mask = {}) {
  if (mask.empty()) mask.assign(reconstruction.size(), 255);
  const int32_t height = static_cast<int32_t>(reconstruction.size()) / width;
  Evaluation evaluation;
  EvaluateMaps(width, height, reconstruction, ground_truth, mask,
               &evaluation.non_occluded, &evaluation.all,
               &evaluation.label_maps, &evaluation.signed_errors);
  return evaluation;
}

// The fields of a result in report order.
std::vector<double> FieldsOf(const EvaluationResult& r) {
  return {r.coverage, r.bad_0_5, r.bad_1_0, r.bad_2_0, r.bad_4_0, r.avgerr,
          r.rms,      r.a50,     r.a90,     r.a95,     r.a99};
}

std::vector<PixelLabel> LabelsOfPixel(const Evaluation& evaluation, size_t i) {
  std::vector<PixelLabel> labels;
  for (const std::vector<PixelLabel>& map : evaluation.label_maps) {
    labels.push_back(map[i]);
  }
  return labels;
}

TEST(EvaluateDisparityTest, WorkedExample) {
  // Four evaluated pixels; two are covered with the absolute errors 0.25 and
  // 3; one reconstruction is missing and one lies beyond the width.
  const Evaluation evaluation =
      Evaluate(4, {1.25f, kInfinity, 7.0f, 0.0f}, {1, 2, 4, 3});
  const EvaluationResult& r = evaluation.all;
  EXPECT_EQ(0.5, r.coverage);
  EXPECT_EQ(0.5, r.bad_0_5);
  EXPECT_EQ(0.5, r.bad_1_0);
  EXPECT_EQ(0.5, r.bad_2_0);
  EXPECT_EQ(0.0, r.bad_4_0);
  EXPECT_EQ(1.625, r.avgerr);
  // sqrt((0.0625 + 9) / 2), the root taken in single precision.
  EXPECT_EQ(static_cast<double>(std::sqrt(4.53125f)), r.rms);
  EXPECT_EQ(3.0, r.a50);
  EXPECT_EQ(3.0, r.a90);
  EXPECT_EQ(3.0, r.a95);
  EXPECT_EQ(3.0, r.a99);
  // With the mask all 255, both evaluations are the same.
  EXPECT_EQ(FieldsOf(evaluation.all), FieldsOf(evaluation.non_occluded));
}

TEST(EvaluateDisparityTest, PercentilesTakeSinglePrecisionIndices) {
  struct Case {
    size_t n;
    size_t a50, a90, a95, a99;
  };
  const Case kCases[] = {
      {1, 0, 0, 0, 0},
      {2, 1, 1, 1, 1},
      {10, 5, 9, 9, 9},
      {11, 5, 9, 10, 10},
      {20, 10, 18, 19, 19},
      {100, 50, 90, 95, 99},
      // Exact decimal arithmetic would give 227106 for a99.
      {229401, 114700, 206460, 217930, 227107},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.n);
    // Error k at a scrambled position, so entry k of the ascending order is k.
    const int32_t width = static_cast<int32_t>(c.n);
    std::vector<float> reconstruction(c.n);
    for (size_t i = 0; i < c.n; ++i) {
      reconstruction[i] = static_cast<float>((i * 7919) % c.n);
    }
    const std::vector<float> ground_truth(c.n, 0.0f);
    EvaluationResult non_occluded;
    EvaluationResult result;
    EvaluateMaps(width, 1, reconstruction, ground_truth, GrayImage(c.n, 255),
                 &non_occluded, &result, nullptr, nullptr);
    EXPECT_EQ(static_cast<double>(c.a50), result.a50);
    EXPECT_EQ(static_cast<double>(c.a90), result.a90);
    EXPECT_EQ(static_cast<double>(c.a95), result.a95);
    EXPECT_EQ(static_cast<double>(c.a99), result.a99);
  }
}

TEST(EvaluateDisparityTest, PercentilesOfRepeatedErrors) {
  // Sorted: 1 1 1 2 2 2 2 2 2 9; entries 5, 9, 9, 9.
  const std::vector<float> reconstruction = {2, 1, 9, 2, 1, 2, 2, 1, 2, 2};
  const Evaluation evaluation =
      Evaluate(10, reconstruction, std::vector<float>(10, 0.0f));
  EXPECT_EQ(2.0, evaluation.all.a50);
  EXPECT_EQ(9.0, evaluation.all.a90);
  EXPECT_EQ(9.0, evaluation.all.a99);
}

TEST(EvaluateDisparityTest, NothingEvaluatedOrNothingCovered) {
  struct Case {
    const char* name;
    std::vector<float> reconstruction;
    std::vector<float> ground_truth;
    GrayImage mask;
    double non_occluded_coverage;
    double all_coverage;
  };
  const Case kCases[] = {
      {"no finite ground truth",
       {1, 2, 3},
       {kInfinity, kNan, -kInfinity},
       {255, 255, 255},
       1.0,
       1.0},
      {"no mask value 255, nothing covered",
       {kNan, 20, -20},
       {1, 2, 3},
       {0, 128, 254},
       1.0,
       0.0},
      {"no reconstruction",
       {kNan, kInfinity, 100},
       {1, 2, 3},
       {255, 255, 255},
       0.0,
       0.0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Evaluation evaluation;
    evaluation.all.coverage = evaluation.all.avgerr = kNan;
    EvaluateMaps(3, 1, c.reconstruction, c.ground_truth, c.mask,
                 &evaluation.non_occluded, &evaluation.all,
                 &evaluation.label_maps, &evaluation.signed_errors);
    EXPECT_EQ(c.non_occluded_coverage, evaluation.non_occluded.coverage);
    EXPECT_EQ(c.all_coverage, evaluation.all.coverage);
    for (const EvaluationResult* r :
         {&evaluation.non_occluded, &evaluation.all}) {
      for (double bad : {r->bad_0_5, r->bad_1_0, r->bad_2_0, r->bad_4_0}) {
        EXPECT_EQ(1.0, bad);
      }
      for (double value : {r->avgerr, r->rms, r->a50, r->a90, r->a95, r->a99}) {
        EXPECT_EQ(kDoubleInfinity, value);
      }
    }
    EXPECT_EQ(SignedErrors(3, 0.0f), evaluation.signed_errors);
  }
}

TEST(EvaluateDisparityTest, CoveredOnlyWithinTheWidth) {
  // width 3: reconstructions from -3 to +3 are covered; ground truth 0.
  struct Case {
    const char* name;
    float reconstruction;
    bool is_covered;
  };
  const Case kCases[] = {
      {"+width", 3.0f, true},
      {"-width", -3.0f, true},
      {"next above +width", std::nextafter(3.0f, kInfinity), false},
      {"next below -width", std::nextafter(-3.0f, -kInfinity), false},
      {"NaN", kNan, false},
      {"+infinity", kInfinity, false},
      {"-infinity", -kInfinity, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The first pixel is always covered, with no error.
    const Evaluation evaluation =
        Evaluate(3, {0, c.reconstruction, 0}, {0, 0, 0});
    EXPECT_EQ(c.is_covered ? 1.0 : 2.0 / 3.0, evaluation.all.coverage);
    EXPECT_EQ(c.is_covered ? c.reconstruction : 0.0f,
              evaluation.signed_errors[1]);
    const PixelLabel bad = c.is_covered ? kBadNonOccluded : kGood;
    EXPECT_EQ((std::vector<PixelLabel>{bad, bad, bad, kGood}),
              LabelsOfPixel(evaluation, 1));
  }
}

TEST(EvaluateDisparityTest, NonFiniteGroundTruthExcludesThePixel) {
  for (const float truth : {kNan, kInfinity, -kInfinity}) {
    SCOPED_TRACE(truth);
    const Evaluation evaluation = Evaluate(3, {1, 9, 2}, {1, truth, 3});
    // Pixel 1 has no say: of the two others, one is off by 1.
    EXPECT_EQ(1.0, evaluation.all.coverage);
    EXPECT_EQ(0.5, evaluation.all.avgerr);
    EXPECT_EQ(std::vector<PixelLabel>(4, kExcluded),
              LabelsOfPixel(evaluation, 1));
    EXPECT_EQ(0.0f, evaluation.signed_errors[1]);
  }
}

TEST(EvaluateDisparityTest, MaskSelectsPixelsAndLabels) {
  // Errors 5, 1, 3 and 0.25 under the mask values 255, 254, 0 and 255.
  const Evaluation evaluation =
      Evaluate(8, {5, 1, 3, 0.25f}, {0, 0, 0, 0}, {255, 254, 0, 255});
  // Non-occluded: only mask value 255 counts, so the errors 5 and 0.25.
  EXPECT_EQ(1.0, evaluation.non_occluded.coverage);
  EXPECT_EQ(0.5, evaluation.non_occluded.bad_0_5);
  EXPECT_EQ(0.5, evaluation.non_occluded.bad_4_0);
  EXPECT_EQ(2.625, evaluation.non_occluded.avgerr);
  EXPECT_EQ(5.0, evaluation.non_occluded.a50);
  // All pixels: the mask only tells occluded from non-occluded.
  EXPECT_EQ(0.75, evaluation.all.bad_0_5);
  EXPECT_EQ(2.3125, evaluation.all.avgerr);
  EXPECT_EQ(3.0, evaluation.all.a50);
  const PixelLabel g = kGood;
  const PixelLabel n = kBadNonOccluded;
  const PixelLabel o = kBadOccluded;
  EXPECT_EQ((std::vector<PixelLabel>{n, n, n, n}),
            LabelsOfPixel(evaluation, 0));
  EXPECT_EQ((std::vector<PixelLabel>{o, g, g, g}),
            LabelsOfPixel(evaluation, 1));
  EXPECT_EQ((std::vector<PixelLabel>{o, o, o, g}),
            LabelsOfPixel(evaluation, 2));
  EXPECT_EQ((std::vector<PixelLabel>{g, g, g, g}),
            LabelsOfPixel(evaluation, 3));
}

TEST(EvaluateDisparityTest, ThresholdsAreStrict) {
  struct Case {
    float error;
    std::vector<PixelLabel> labels;
    double bad_0_5, bad_1_0, bad_2_0, bad_4_0;
  };
  const PixelLabel g = kGood;
  const PixelLabel b = kBadNonOccluded;
  const Case kCases[] = {
      {0.0f, {g, g, g, g}, 0, 0, 0, 0},
      {0.5f, {g, g, g, g}, 0, 0, 0, 0},
      {std::nextafter(0.5f, 1.0f), {b, g, g, g}, 1, 0, 0, 0},
      {1.0f, {b, g, g, g}, 1, 0, 0, 0},
      {2.0f, {b, b, g, g}, 1, 1, 0, 0},
      {4.0f, {b, b, b, g}, 1, 1, 1, 0},
      {std::nextafter(4.0f, 5.0f), {b, b, b, b}, 1, 1, 1, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.error);
    // Both signs of the error, against a ground truth of 0 so that the
    // error is exact.
    for (const float sign : {1.0f, -1.0f}) {
      const Evaluation evaluation = Evaluate(10, {sign * c.error}, {0});
      EXPECT_EQ(c.labels, LabelsOfPixel(evaluation, 0));
      EXPECT_EQ(c.bad_0_5, evaluation.all.bad_0_5);
      EXPECT_EQ(c.bad_1_0, evaluation.all.bad_1_0);
      EXPECT_EQ(c.bad_2_0, evaluation.all.bad_2_0);
      EXPECT_EQ(c.bad_4_0, evaluation.all.bad_4_0);
    }
  }
}

TEST(EvaluateDisparityTest, BadFractionsCountCoveredPixelsOnly) {
  // Three evaluated, two covered, one of those bad.
  const Evaluation evaluation = Evaluate(4, {0, 3, kNan}, {0, 0, 0});
  EXPECT_EQ(2.0 / 3.0, evaluation.all.coverage);
  EXPECT_EQ(0.5, evaluation.all.bad_2_0);
}

TEST(EvaluateDisparityTest, SignedErrorsAreReconstructionMinusTruth) {
  const Evaluation evaluation =
      Evaluate(10, {3.5f, 1.0f, 2.0f, 50.0f}, {1.0f, 3.0f, 2.0f, 1.0f});
  EXPECT_EQ((SignedErrors{2.5f, -2.0f, 0.0f, 0.0f}), evaluation.signed_errors);
}

TEST(EvaluateDisparityTest, HugeErrorMakesOnlyRmsInfinite) {
  // The square of 2e19 overflows a float; the absolute error does not.
  const Evaluation evaluation = Evaluate(4, {0}, {2e19f});
  EXPECT_EQ(kDoubleInfinity, evaluation.all.rms);
  EXPECT_EQ(static_cast<double>(2e19f), evaluation.all.avgerr);
}

TEST(EvaluateDisparityTest, SumsInDoublePrecision) {
  // A float total would stay at 2^24 when the errors of 1 are added to it.
  // The width makes 2^24 a covered value; the height does not count, as
  // the pixels are what the pass visits.
  const std::vector<float> reconstruction = {16777216.0f, 1, 1, 1, 1};
  EvaluationResult non_occluded;
  EvaluationResult all;
  EvaluateMaps(1 << 25, 0, reconstruction, std::vector<float>(5, 0.0f),
               GrayImage(5, 255), &non_occluded, &all, nullptr, nullptr);
  EXPECT_EQ((16777216.0 + 4.0) / 5.0, all.avgerr);
  EXPECT_EQ((16777216.0 + 4.0) / 5.0, non_occluded.avgerr);
}

TEST(EvaluateDisparityTest, ResetsTheOutputsItIsGiven) {
  BadPixelMaps label_maps;
  for (std::vector<PixelLabel>& map : label_maps) map.assign(7, kExcluded);
  SignedErrors signed_errors(9, 5.0f);
  EvaluationResult non_occluded;
  EvaluationResult all;
  EvaluateMaps(2, 1, {1, 2}, {1, 2}, {255, 255}, &non_occluded, &all,
               &label_maps, &signed_errors);
  for (const std::vector<PixelLabel>& map : label_maps) {
    EXPECT_EQ(std::vector<PixelLabel>(2, kGood), map);
  }
  EXPECT_EQ((SignedErrors{0.0f, 0.0f}), signed_errors);
}

// One pixel of a map given pixel by pixel.
struct Pixel {
  float truth;
  float reconstruction;
  uint8_t mask;
};

// Maps of one row, `width` wide, holding `pixels` and then pixels without
// ground truth, which are not evaluated.
struct RowMaps {
  FloatImage reconstruction;
  FloatImage ground_truth;
  GrayImage mask;
};

RowMaps MakeRowMaps(int32_t width, const std::vector<Pixel>& pixels) {
  RowMaps maps{{width, 1, FloatPixels(width, 0.0f)},
               {width, 1, FloatPixels(width, kNan)},
               GrayImage(width, 255)};
  for (size_t i = 0; i < pixels.size(); ++i) {
    maps.ground_truth.pixels[i] = pixels[i].truth;
    maps.reconstruction.pixels[i] = pixels[i].reconstruction;
    maps.mask[i] = pixels[i].mask;
  }
  return maps;
}

TEST(EvaluateDisparityWithOptionsTest, OutlierRateByHand) {
  // Covered values reach only ±width, and an error above 3 is below 5 % of
  // the true disparity only beyond 60, so the maps are 100 pixels wide.
  constexpr int32_t kWidth = 100;
  struct Case {
    const char* name;
    std::vector<Pixel> pixels;
    double non_occluded_d1;
    double all_d1;
  };
  const Case kCases[] = {
      {"twelve pixels",
       {
           {kNan, 5, 255},       // not evaluated
           {kInfinity, 5, 255},  // not evaluated
           {10, kNan, 255},      // evaluated, not covered
           {10, 13, 255},        // error exactly 3: no outlier
           {80, 83.5f, 255},     // 3.5, not above 0.05 × 80 = 4
           {-80, -83.5f, 255},   // the same for a negative disparity
           {80, 84, 255},        // 4, exactly 0.05f × 80 in float
           {80, std::nextafter(84.0f, kInfinity), 255},  // outlier
           {20, 22.5f, 128},  // 2.5 is above 5 % of 20, not above 3
           {10, 20, 255},     // outlier
           {80, 90, 0},       // outlier, occluded
           {2, -1.25f, 128},  // 3.25: outlier, occluded
       },
       // Non-occluded: pixels 3 to 7 and 9 covered, 7 and 9 outliers.
       2.0 / 6.0,
       // All: pixels 3 to 11 covered, 7, 9, 10 and 11 outliers.
       4.0 / 9.0},
      {"nothing covered", {{10, kNan, 255}, {80, 200, 0}}, 1.0, 1.0},
      {"nothing non-occluded covered",
       {{10, kNan, 255}, {10, 20, 0}, {10, 11, 128}},
       1.0,
       1.0 / 2.0},
      {"nothing evaluated", {{kNan, 5, 255}, {-kInfinity, 5, 0}}, 1.0, 1.0},
  };
  MetricOptions options;
  options.thresholds = {1, 3};
  options.percentiles = {PercentileOf(50)};
  options.has_outlier_rate = true;
  const MetricKeys keys = MetricKeysOf(options);
  const size_t d1 = std::find(keys.begin(), keys.end(), "d1") - keys.begin();
  ASSERT_EQ(3u, d1);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const RowMaps maps = MakeRowMaps(kWidth, c.pixels);
    const FloatImageView r = ViewOf(maps.reconstruction);
    const FloatImageView g = ViewOf(maps.ground_truth);
    MetricValues non_occluded;
    MetricValues all;
    EvaluateDisparity(r, g, maps.mask.data(), options, &non_occluded, &all,
                      nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(keys.size(), all.size());
    EXPECT_EQ(c.non_occluded_d1, non_occluded[d1]);
    EXPECT_EQ(c.all_d1, all[d1]);
    // The split pass, on one thread too when the counts are asked for.
    for (const int threads : {1, 3}) {
      for (const bool wants_counts : {false, true}) {
        SCOPED_TRACE(std::to_string(threads) + " threads" +
                     (wants_counts ? ", with counts" : ""));
        ErrorHistogram non_occluded_errors;
        ErrorHistogram all_errors;
        MetricValues split_non_occluded;
        MetricValues split_all;
        EvaluateDisparityOnThreads(
            r, g, maps.mask.data(), options, threads, &split_non_occluded,
            &split_all, wants_counts ? &non_occluded_errors : nullptr,
            wants_counts ? &all_errors : nullptr);
        ASSERT_EQ(keys.size(), split_all.size());
        EXPECT_EQ(c.non_occluded_d1, split_non_occluded[d1]);
        EXPECT_EQ(c.all_d1, split_all[d1]);
      }
    }
  }
}

TEST(EvaluateDisparityWithOptionsTest, MaximumDisparityExcludesFromItOn) {
  constexpr float kMax = std::numeric_limits<float>::max();
  const float kSmallest = std::nextafter(0.0f, 1.0f);
  struct Case {
    const char* name;
    float max_disparity;
    float truth;
    bool is_evaluated;
  };
  const Case kCases[] = {
      {"exactly the maximum", 50, 50, false},
      {"just below the maximum", 50, std::nextafter(50.0f, 0.0f), true},
      {"just above the maximum", 50, std::nextafter(50.0f, kInfinity), false},
      {"negative", 50, -60, true},
      {"NaN", 50, kNan, false},
      {"-infinity", 50, -kInfinity, false},
      {"0 below the smallest maximum", kSmallest, 0, true},
      {"the smallest maximum itself", kSmallest, kSmallest, false},
      {"no maximum, the largest float", kInfinity, kMax, true},
      {"no maximum, +infinity", kInfinity, kInfinity, false},
      {"no maximum, -infinity", kInfinity, -kInfinity, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Pixel 0 is evaluated and covered with no error; pixel 1 is never
    // covered, so it lowers the coverage exactly when it is evaluated.
    const RowMaps maps = MakeRowMaps(2, {{0, 0, 255}, {c.truth, kNan, 255}});
    MetricOptions options;
    options.max_disparity = c.max_disparity;
    MetricValues non_occluded;
    MetricValues all;
    BadPixelMaps label_maps;
    SignedErrors signed_errors;
    EvaluateDisparity(ViewOf(maps.reconstruction), ViewOf(maps.ground_truth),
                      maps.mask.data(), options, &non_occluded, &all,
                      &label_maps, &signed_errors, nullptr, nullptr);
    const double coverage = c.is_evaluated ? 0.5 : 1.0;
    EXPECT_EQ(coverage, non_occluded[0]);
    EXPECT_EQ(coverage, all[0]);
    ASSERT_EQ(4u, label_maps.size());
    for (const std::vector<PixelLabel>& map : label_maps) {
      EXPECT_EQ(
          (std::vector<PixelLabel>{kGood, c.is_evaluated ? kGood : kExcluded}),
          map);
    }
    EXPECT_EQ((SignedErrors{0.0f, 0.0f}), signed_errors);
  }
}

}  // namespace
