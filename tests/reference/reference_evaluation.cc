/*
 * Works out the disparity metrics for two sets of pixels: those the mask marks with 255, and all
 * that have ground truth. EvaluateBlock does the work for one set, counting and summing in one
 * pass and then sorting the errors for the percentiles. Both EvaluateByReference overloads end in
 * it, the one without options by way of default MetricOptions. MetricBits and SignedErrorBits turn
 * the results into integers for exact comparison.
 */
#include "reference/reference_evaluation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "evaluation/metric_fields.h"

namespace {

// Whether the pixel has a true disparity that counts: finite and below the
// maximum.
bool HasTruth(float g, const MetricOptions& options) {
  // NaN and both infinities fail the first test; a negative disparity still counts.
  return std::isfinite(g) && g < options.max_disparity;
}

// One block's evaluation. Fills `label_maps`, `signed_errors` and `block`
// when they are not null.
MetricValues EvaluateBlock(bool is_non_occluded_only,
                           const FloatImage& reconstruction,
                           const FloatImage& ground_truth,
                           const GrayImage& mask, const MetricOptions& options,
                           BadPixelMaps* label_maps,
                           SignedErrors* signed_errors,
                           ReferenceBlock* block = nullptr) {
  const size_t n_pixels = reconstruction.pixels.size();
  const size_t threshold_count = options.thresholds.size();
  // Every pixel starts as good with an error of 0, so an evaluated pixel without a usable estimate
  // keeps both values.
  if (label_maps) {
    label_maps->assign(threshold_count,
                       std::vector<PixelLabel>(n_pixels, kGood));
  }
  if (signed_errors) signed_errors->assign(n_pixels, 0.0f);
  const float bound = static_cast<float>(ground_truth.width);
  std::vector<float> errors;
  uint64_t evaluated = 0;
  std::vector<uint64_t> bad(threshold_count, 0);
  uint64_t outliers = 0;
  double sum = 0;
  double sum_of_squares = 0;
  for (size_t i = 0; i < n_pixels; ++i) {
    const float r = reconstruction.pixels[i];
    const float g = ground_truth.pixels[i];
    // The mask excludes pixels from the non-occluded block only; in the other it merely picks the
    // label of a bad pixel.
    if (!HasTruth(g, options) || (is_non_occluded_only && mask[i] != 255)) {
      if (label_maps) {
        for (std::vector<PixelLabel>& map : *label_maps) map[i] = kExcluded;
      }
      continue;
    }
    ++evaluated;
    // Such a pixel lowers the coverage but enters no other metric. An estimate exactly at the
    // width, or at its negative, is still covered.
    if (!std::isfinite(r) || r > bound || r < -bound) continue;
    const float e = r - g;
    if (signed_errors) (*signed_errors)[i] = e;
    const float a = std::fabs(e);
    errors.push_back(a);
    sum += static_cast<double>(a);
    // The square is taken in float and widened afterwards; widening first would keep digits that
    // float drops and change the sum's bits.
    sum_of_squares += static_cast<double>(e * e);
    const float five_percent = 0.05f * std::fabs(g);
    // Both limits must be exceeded: an error of 4 is an outlier at a true disparity of 40, where
    // 5% is 2, but not at 100, where it is 5.
    if (a > 3.0f && a > five_percent) ++outliers;
    for (size_t t = 0; t < threshold_count; ++t) {
      // Stopping at the first threshold not exceeded relies on the thresholds being in ascending
      // order.
      if (!(a > options.thresholds[t])) break;
      ++bad[t];
      if (label_maps) {
        (*label_maps)[t][i] = mask[i] == 255 ? kBadNonOccluded : kBadOccluded;
      }
    }
  }
  std::sort(errors.begin(), errors.end());
  const size_t n = errors.size();
  if (block) {
    block->counts = {evaluated, n};
    block->counts.insert(block->counts.end(), bad.begin(), bad.end());
    if (options.has_outlier_rate) block->counts.push_back(outliers);
    block->sorted_errors = errors;
    block->sum_of_absolute_errors = sum;
    block->sum_of_squared_errors = sum_of_squares;
  }
  const double infinity = std::numeric_limits<double>::infinity();
  // The values are matched to their keys by position, so the order in which they are added must
  // stay.
  MetricValues values;
  // The comparison also covers a block with no evaluated pixel, where the division would be 0 / 0.
  // With 5 evaluated and 4 covered, the coverage is 0.8 and the rates below divide by 4.
  values.push_back(n == evaluated ? 1.0
                                  : static_cast<double>(n) /
                                        static_cast<double>(evaluated));
  for (size_t t = 0; t < threshold_count; ++t) {
    values.push_back(n == 0 ? 1.0 : static_cast<double>(bad[t]) / n);
  }
  if (options.has_outlier_rate) {
    values.push_back(n == 0 ? 1.0 : static_cast<double>(outliers) / n);
  }
  values.push_back(n == 0 ? infinity : sum / n);
  // The mean square is narrowed to float and its root taken in float.
  values.push_back(n == 0 ? infinity
                          : std::sqrt(static_cast<float>(sum_of_squares / n)));
  // The entry at a fraction of the ascending order has the index
  // floor(float(n) × fraction), computed in single precision, and at most
  // n - 1.
  for (const Percentile& p : options.percentiles) {
    if (n == 0) {
      values.push_back(infinity);
      continue;
    }
    const float position = std::floor(static_cast<float>(n) * p.fraction);
    // For 40 errors and a fraction of 0.5 this is index 20. A fraction of 1 would give 40, one
    // past the end, hence the limit of n - 1.
    values.push_back(errors[std::min(static_cast<size_t>(position), n - 1)]);
  }
  return values;
}

}  // namespace

void EvaluateByReference(const FloatImage& reconstruction,
                         const FloatImage& ground_truth, const GrayImage& mask,
                         const MetricOptions& options,
                         ReferenceValues* reference) {
  // The per-pixel outputs are asked for only in the second call, so they describe the all-pixels
  // block.
  reference->non_occluded =
      EvaluateBlock(true, reconstruction, ground_truth, mask, options, nullptr,
                    nullptr, &reference->non_occluded_block);
  reference->all = EvaluateBlock(
      false, reconstruction, ground_truth, mask, options,
      &reference->label_maps, &reference->signed_errors, &reference->all_block);
}

void EvaluateByReference(const FloatImage& reconstruction,
                         const FloatImage& ground_truth, const GrayImage& mask,
                         ReferenceEvaluation* reference) {
  ReferenceValues values;
  EvaluateByReference(reconstruction, ground_truth, mask, MetricOptions(),
                      &values);
  reference->non_occluded = ResultOf(values.non_occluded);
  reference->all = ResultOf(values.all);
  reference->label_maps = std::move(values.label_maps);
  reference->signed_errors = std::move(values.signed_errors);
}

std::vector<uint64_t> MetricBits(const MetricValues& non_occluded,
                                 const MetricValues& all) {
  std::vector<uint64_t> bits;
  for (const MetricValues* values : {&non_occluded, &all}) {
    for (const double value : *values) {
      uint64_t pattern;
      // Copying the bytes keeps the exact pattern, where a conversion to an integer would change
      // the value.
      std::memcpy(&pattern, &value, sizeof(pattern));
      bits.push_back(pattern);
    }
  }
  return bits;
}

std::vector<uint64_t> MetricBits(const EvaluationResult& non_occluded,
                                 const EvaluationResult& all) {
  return MetricBits(ValuesOf(non_occluded), ValuesOf(all));
}

std::vector<uint32_t> SignedErrorBits(const SignedErrors& signed_errors) {
  std::vector<uint32_t> bits(signed_errors.size());
  // An empty vector may give a null pointer, which memcpy must not receive even for a size of 0.
  if (!signed_errors.empty()) {
    std::memcpy(bits.data(), signed_errors.data(),
                signed_errors.size() * sizeof(float));
  }
  return bits;
}
