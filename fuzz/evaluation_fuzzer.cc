// Evaluates maps and a mask decoded from arbitrary bytes and draws every
// image from the results. Checks that the metrics of both blocks, the label
// maps and the signed errors have the bits of the reference evaluation, that
// each record is in range, that every error curve point is the fraction a
// count of the pixels gives, and that every image is complete. Then does
// the same checks, images included, with metric options drawn from the
// bytes after the mask, and when they ask, holds the split pass (on the
// calling thread) to the single one.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "evaluation/disparity_evaluation.h"
#include "evaluation/error_curve.h"
#include "evaluation/metric_fields.h"
#include "evaluation/metric_options.h"
#include "evaluation/threaded_evaluation.h"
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

// The values of one block with options: the fractions (coverage, bad
// pixels, d1) in range and the bad-pixel fractions falling as the
// thresholds rise, the percentiles rising with p.
void CheckValues(const MetricOptions& options, const MetricValues& values) {
  const size_t threshold_count = options.thresholds.size();
  const size_t fraction_count =
      1 + threshold_count + (options.has_outlier_rate ? 1 : 0);
  Check(values.size() == MetricKeysOf(options).size());
  for (size_t k = 0; k < fraction_count; ++k) {
    Check(values[k] >= 0 && values[k] <= 1);
  }
  for (size_t t = 1; t < threshold_count; ++t) {
    Check(values[t] >= values[t + 1]);
  }
  for (size_t k = fraction_count + 3; k < values.size(); ++k) {
    Check(values[k - 1] <= values[k]);
  }
}

// What the byte after the mask asks for: options other than the defaults
// and, as it costs as much as the rest, the split pass.
constexpr uint8_t kOwnThresholds = 1;
constexpr uint8_t kOwnPercentiles = 2;
constexpr uint8_t kOutlierRate = 4;
constexpr uint8_t kMaxDisparity = 8;
constexpr uint8_t kSplitPass = 16;

// Options from `flags` and the bytes after them, made valid (ascending, no
// repeats, finite, above 0 where needed). An input that ends before them
// gets the defaults.
MetricOptions DrawOptions(uint8_t flags, ByteSource* source) {
  MetricOptions options;
  if (flags & kOwnThresholds) {
    std::vector<float> thresholds;
    const int count = source->Byte() % kMaxThresholds + 1;
    for (int t = 0; t < count; ++t) {
      // Mostly eighths up to 16, near the errors of typical maps; at
      // times any float.
      const uint8_t step = source->Byte();
      const float threshold =
          step & 0x80 ? std::fabs(source->Float()) : (step & 0x7F) / 8.0f;
      if (std::isfinite(threshold)) thresholds.push_back(threshold);
    }
    std::sort(thresholds.begin(), thresholds.end());
    thresholds.erase(std::unique(thresholds.begin(), thresholds.end()),
                     thresholds.end());
    if (!thresholds.empty()) options.thresholds = thresholds;
  }
  if (flags & kOwnPercentiles) {
    std::vector<double> values;
    const int count = source->Byte() % kMaxPercentiles + 1;
    for (int q = 0; q < count; ++q) {
      // Hundredths from 0.01 to 99.99.
      const int high = source->Byte();
      const int hundredths = (high << 8 | source->Byte()) % 9999 + 1;
      values.push_back(hundredths / 100.0);
    }
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    options.percentiles.clear();
    for (const double p : values)
      options.percentiles.push_back(PercentileOf(p));
  }
  options.has_outlier_rate = (flags & kOutlierRate) != 0;
  if (flags & kMaxDisparity) {
    const uint8_t step = source->Byte();
    const float max_disparity =
        step & 0x80 ? std::fabs(source->Float()) : (step & 0x7F) / 4.0f + 0.25f;
    if (max_disparity > 0) options.max_disparity = max_disparity;
  }
  return options;
}

// The curve of one block by counting its pixels, as ComputeErrorCurve
// must give it from the evaluation's counts.
ErrorCurve CountedCurve(
    const FloatImage& reconstruction, const FloatImage& ground_truth,
    const GrayImage& mask, bool is_non_occluded,
    const std::vector<float>& thresholds,
    float max_disparity = std::numeric_limits<float>::infinity()) {
  const float bound = static_cast<float>(ground_truth.width);
  const std::vector<float> errors = ErrorCurveErrors(thresholds);
  std::vector<size_t> at_most(errors.size(), 0);
  size_t evaluated = 0;
  for (size_t i = 0; i < reconstruction.pixels.size(); ++i) {
    const float g = ground_truth.pixels[i];
    const float r = reconstruction.pixels[i];
    if (!std::isfinite(g) || !(g < max_disparity) ||
        (is_non_occluded && mask[i] != 255)) {
      continue;
    }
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

  // Every value starts as NaN, so that one left unwritten shows.
  MetricValues non_occluded(kMetricCount,
                            std::numeric_limits<double>::quiet_NaN());
  MetricValues all = non_occluded;
  BadPixelMaps label_maps;
  SignedErrors signed_errors;
  ErrorHistogram non_occluded_errors;
  ErrorHistogram all_errors;
  EvaluateDisparity(ViewOf(reconstruction), ViewOf(ground_truth), mask.data(),
                    MetricOptions(), &non_occluded, &all, &label_maps,
                    &signed_errors, &non_occluded_errors, &all_errors);
  Check(MetricBits(non_occluded, all) ==
        MetricBits(reference.non_occluded, reference.all));
  Check(label_maps == reference.label_maps);
  Check(SignedErrorBits(signed_errors) ==
        SignedErrorBits(reference.signed_errors));
  CheckFractions(ResultOf(non_occluded));
  CheckFractions(ResultOf(all));
  for (const float e : signed_errors) Check(std::isfinite(e));
  const std::vector<float> default_thresholds = MetricOptions().thresholds;
  Check(ComputeErrorCurve(non_occluded_errors, default_thresholds) ==
        CountedCurve(reconstruction, ground_truth, mask, true,
                     default_thresholds));
  Check(ComputeErrorCurve(all_errors, default_thresholds) ==
        CountedCurve(reconstruction, ground_truth, mask, false,
                     default_thresholds));

  const SceneMaps maps = MakeSceneMaps(reconstruction, ground_truth, mask,
                                       &label_maps, &signed_errors);
  RgbImage image;
  for (const SceneImageEntry& entry : kSceneImages) {
    DrawSceneImage(entry, maps, &image);
    Check(image.size() == 3 * count);
  }

  const uint8_t flags = source.Byte();
  const MetricOptions options = DrawOptions(flags, &source);
  std::string reason;
  Check(CheckMetricOptions(options, &reason));
  ReferenceValues reference_values;
  EvaluateByReference(reconstruction, ground_truth, mask, options,
                      &reference_values);
  const FloatImageView r{width, height, reconstruction.pixels.data()};
  const FloatImageView g{width, height, ground_truth.pixels.data()};
  MetricValues non_occluded_values;
  MetricValues all_values;
  EvaluateDisparity(r, g, mask.data(), options, &non_occluded_values,
                    &all_values, &label_maps, &signed_errors,
                    &non_occluded_errors, &all_errors);
  const std::vector<uint64_t> bits =
      MetricBits(non_occluded_values, all_values);
  Check(bits ==
        MetricBits(reference_values.non_occluded, reference_values.all));
  Check(label_maps == reference_values.label_maps);
  Check(SignedErrorBits(signed_errors) ==
        SignedErrorBits(reference_values.signed_errors));
  CheckValues(options, non_occluded_values);
  CheckValues(options, all_values);
  if (IsDefault(options)) Check(bits == MetricBits(non_occluded, all));
  Check(ComputeErrorCurve(non_occluded_errors, options.thresholds) ==
        CountedCurve(reconstruction, ground_truth, mask, true,
                     options.thresholds, options.max_disparity));
  Check(ComputeErrorCurve(all_errors, options.thresholds) ==
        CountedCurve(reconstruction, ground_truth, mask, false,
                     options.thresholds, options.max_disparity));
  // The maps point at the label maps and errors, now of the options.
  for (const SceneImageEntry& entry : SceneImagesFor(options.thresholds)) {
    DrawSceneImage(entry, maps, &image);
    Check(image.size() == 3 * count);
  }

  // On one thread, the one pass of a metrics run, which keeps the fuzzer to
  // the calling thread.
  if (!(flags & kSplitPass)) return 0;
  MetricValues split_non_occluded;
  MetricValues split_all;
  ErrorHistogram split_non_occluded_errors;
  ErrorHistogram split_all_errors;
  EvaluateDisparityOnThreads(r, g, mask.data(), options, 1, &split_non_occluded,
                             &split_all, &split_non_occluded_errors,
                             &split_all_errors);
  Check(bits == MetricBits(split_non_occluded, split_all));
  Check(split_non_occluded_errors.evaluated == non_occluded_errors.evaluated);
  Check(split_non_occluded_errors.upper_counts ==
        non_occluded_errors.upper_counts);
  Check(split_all_errors.evaluated == all_errors.evaluated);
  Check(split_all_errors.upper_counts == all_errors.upper_counts);
  return 0;
}
