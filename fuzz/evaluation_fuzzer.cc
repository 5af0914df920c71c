// Evaluates maps and a mask decoded from arbitrary bytes and draws every
// image from the results. Checks that the metrics of both blocks, the label
// maps and the signed errors have the bits of the reference evaluation, that
// each record is in range, that every error curve point is the fraction a
// count of the pixels gives, and that every image is complete.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "evaluation/disparity_evaluation.h"
#include "evaluation/error_curve.h"
#include "evaluation/result_report.h"
#include "reference/reference_evaluation.h"
#include "visualization/scene_images.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Takes the next bytes of the input, or zeros once it is used up.
struct ByteSource {
  const uint8_t* data;
  size_t size;
  size_t position = 0;

  uint8_t Byte() { return position < size ? data[position++] : 0; }
  float Float() {
    uint8_t bytes[4] = {Byte(), Byte(), Byte(), Byte()};
    float value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
  }
};

void CheckFractions(const EvaluationResult& result) {
  for (double value : {result.coverage, result.bad_0_5, result.bad_1_0,
                       result.bad_2_0, result.bad_4_0}) {
    Check(value >= 0 && value <= 1);
  }
  Check(result.bad_0_5 >= result.bad_1_0 && result.bad_1_0 >= result.bad_2_0 &&
        result.bad_2_0 >= result.bad_4_0);
}

// The curve of one block by counting its pixels, as ComputeErrorCurve
// must give it from the evaluation's counts.
ErrorCurve CountedCurve(const FloatImage& reconstruction,
                        const FloatImage& ground_truth, const GrayImage& mask,
                        bool is_non_occluded) {
  const float bound = static_cast<float>(ground_truth.width);
  const std::vector<float>& errors = ErrorCurveErrors();
  std::vector<size_t> at_most(errors.size(), 0);
  size_t evaluated = 0;
  for (size_t i = 0; i < reconstruction.pixels.size(); ++i) {
    const float g = ground_truth.pixels[i];
    const float r = reconstruction.pixels[i];
    if (!std::isfinite(g) || (is_non_occluded && mask[i] != 255)) continue;
    ++evaluated;
    if (!std::isfinite(r) || r > bound || r < -bound) continue;
    const float error = std::fabs(r - g);
    for (size_t k = 0; k < errors.size(); ++k) at_most[k] += error <= errors[k];
  }
  ErrorCurve curve;
  for (const size_t count : at_most) {
    curve.push_back(evaluated == 0 ? 1.0
                                   : static_cast<double>(count) /
                                         static_cast<double>(evaluated));
  }
  return curve;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteSource source{data, size};
  const int32_t width = source.Byte() % 32 + 1;
  const int32_t height = source.Byte() % 32 + 1;
  const size_t count = static_cast<size_t>(width) * height;
  FloatImage reconstruction{width, height, FloatPixels(count)};
  FloatImage ground_truth{width, height, FloatPixels(count)};
  GrayImage mask(count);
  for (float& value : reconstruction.pixels) value = source.Float();
  for (float& value : ground_truth.pixels) value = source.Float();
  for (uint8_t& value : mask) value = source.Byte();

  ReferenceEvaluation reference;
  EvaluateByReference(reconstruction, ground_truth, mask, &reference);

  // Every field starts as NaN, so that one left unwritten shows.
  EvaluationResult non_occluded;
  EvaluationResult all;
  for (EvaluationResult* result : {&non_occluded, &all}) {
    for (const MetricField& metric : kMetricFields) {
      result->*metric.field = std::numeric_limits<double>::quiet_NaN();
    }
  }
  BadPixelMaps label_maps;
  SignedErrors signed_errors;
  ErrorHistogram non_occluded_errors;
  ErrorHistogram all_errors;
  EvaluateDisparity(reconstruction, ground_truth, mask, &non_occluded, &all,
                    &label_maps, &signed_errors, &non_occluded_errors,
                    &all_errors);
  Check(MetricBits(non_occluded, all) ==
        MetricBits(reference.non_occluded, reference.all));
  Check(label_maps == reference.label_maps);
  Check(SignedErrorBits(signed_errors) ==
        SignedErrorBits(reference.signed_errors));
  CheckFractions(non_occluded);
  CheckFractions(all);
  for (const float e : signed_errors) Check(std::isfinite(e));
  Check(ComputeErrorCurve(non_occluded_errors) ==
        CountedCurve(reconstruction, ground_truth, mask, true));
  Check(ComputeErrorCurve(all_errors) ==
        CountedCurve(reconstruction, ground_truth, mask, false));

  const SceneMaps maps = MakeSceneMaps(reconstruction, ground_truth, mask,
                                       &label_maps, &signed_errors);
  RgbImage image;
  for (const SceneImageEntry& entry : kSceneImages) {
    DrawSceneImage(entry, maps, &image);
    Check(image.size() == 3 * count);
  }
  return 0;
}
