#include "evaluation/disparity_evaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr double kDoubleInfinity = std::numeric_limits<double>::infinity();

// EvaluateDisparity on maps of the given size made of the given pixels.
void EvaluateMaps(int32_t width, int32_t height,
                  const std::vector<float>& reconstruction,
                  const std::vector<float>& ground_truth,
                  const std::vector<uint8_t>& mask,
                  EvaluationResult* non_occluded, EvaluationResult* all,
                  BadPixelMaps* label_maps, SignedErrors* signed_errors) {
  EvaluateDisparity(
      FloatImage{width, height,
                 FloatPixels(reconstruction.begin(), reconstruction.end())},
      FloatImage{width, height,
                 FloatPixels(ground_truth.begin(), ground_truth.end())},
      mask, non_occluded, all, label_maps, signed_errors);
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
                    std::vector<uint8_t> mask = {}) {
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
    EvaluateMaps(width, 1, reconstruction, ground_truth,
                 std::vector<uint8_t>(c.n, 255), &non_occluded, &result,
                 nullptr, nullptr);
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
    std::vector<uint8_t> mask;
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
               std::vector<uint8_t>(5, 255), &non_occluded, &all, nullptr,
               nullptr);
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

}  // namespace
