#include "evaluation/disparity_evaluation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr uint8_t kNonOccluded = 255;

// Counts and sums gathered in the pass over the pixels.
struct PassTotals {
  uint64_t evaluated = 0;
  uint64_t bad[kThresholdCount] = {0, 0, 0, 0};
  double sum_of_absolute_errors = 0;
  double sum_of_squared_errors = 0;
};

// The entry of the ascending order at `fraction` of the way, with the index
// computed in single precision: floor(float(n) × fraction).
size_t PercentileIndex(size_t n, float fraction) {
  const float position = std::floor(static_cast<float>(n) * fraction);
  return static_cast<size_t>(position);
}

// Fills the four percentile fields from the absolute errors. A selection
// puts exactly the entries in place that a full ascending sort would; the
// indices never decrease, so each selection only works on what lies above
// the previous one.
void SelectPercentiles(std::vector<float>* errors, EvaluationResult* result) {
  constexpr float kFractions[] = {0.5f, 0.9f, 0.95f, 0.99f};
  double* const fields[] = {&result->a50, &result->a90, &result->a95,
                            &result->a99};
  auto unsorted_begin = errors->begin();
  for (int i = 0; i < 4; ++i) {
    const auto entry =
        errors->begin() + PercentileIndex(errors->size(), kFractions[i]);
    if (entry >= unsorted_begin) {
      std::nth_element(unsorted_begin, entry, errors->end());
      unsorted_begin = entry + 1;
    }
    *fields[i] = *entry;
  }
}

void FillResult(const PassTotals& totals, std::vector<float>* errors,
                EvaluationResult* result) {
  const size_t n = errors->size();
  result->coverage =
      n == totals.evaluated
          ? 1.0
          : static_cast<double>(n) / static_cast<double>(totals.evaluated);
  double* const bad_fields[kThresholdCount] = {
      &result->bad_0_5, &result->bad_1_0, &result->bad_2_0, &result->bad_4_0};
  if (n == 0) {
    const double infinity = std::numeric_limits<double>::infinity();
    for (double* field : bad_fields) *field = 1;
    result->avgerr = result->rms = infinity;
    result->a50 = result->a90 = result->a95 = result->a99 = infinity;
    return;
  }
  for (int t = 0; t < kThresholdCount; ++t) {
    *bad_fields[t] = static_cast<double>(totals.bad[t]) / n;
  }
  result->avgerr = totals.sum_of_absolute_errors / n;
  // The mean square is narrowed to float and its root taken in float.
  const float mean_square =
      static_cast<float>(totals.sum_of_squared_errors / n);
  result->rms = std::sqrt(mean_square);
  SelectPercentiles(errors, result);
}

}  // namespace

void EvaluateDisparity(bool is_non_occluded_only, int32_t width, int32_t height,
                       const std::vector<float>& reconstruction,
                       const std::vector<float>& ground_truth,
                       const std::vector<uint8_t>& mask,
                       EvaluationResult* result, BadPixelMaps* label_maps,
                       SignedErrors* signed_errors) {
  const size_t pixel_count = reconstruction.size();
  if (label_maps) {
    for (std::vector<PixelLabel>& map : *label_maps) {
      map.assign(pixel_count, kGood);
    }
  }
  if (signed_errors) signed_errors->assign(pixel_count, 0.0f);
  std::vector<float> errors;
  errors.reserve(static_cast<size_t>(std::max(width, 0)) *
                 static_cast<size_t>(std::max(height, 0)));
  PassTotals totals;
  const float upper_bound = static_cast<float>(width);
  const float lower_bound = -upper_bound;
  for (size_t i = 0; i < pixel_count; ++i) {
    const float g = ground_truth[i];
    if (!std::isfinite(g) ||
        (is_non_occluded_only && mask[i] != kNonOccluded)) {
      if (label_maps) {
        for (std::vector<PixelLabel>& map : *label_maps) map[i] = kExcluded;
      }
      continue;
    }
    ++totals.evaluated;
    const float r = reconstruction[i];
    if (!std::isfinite(r) || r > upper_bound || r < lower_bound) continue;
    const float e = r - g;
    if (signed_errors) (*signed_errors)[i] = e;
    const float a = std::fabs(e);
    errors.push_back(a);
    totals.sum_of_absolute_errors += a;
    totals.sum_of_squared_errors += static_cast<double>(e * e);
    const PixelLabel bad_label =
        mask[i] == kNonOccluded ? kBadNonOccluded : kBadOccluded;
    for (int t = 0; t < kThresholdCount && a > kBadPixelThresholds[t]; ++t) {
      ++totals.bad[t];
      if (label_maps) (*label_maps)[t][i] = bad_label;
    }
  }
  FillResult(totals, &errors, result);
}
