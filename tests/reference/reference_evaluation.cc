#include "reference/reference_evaluation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "evaluation/result_report.h"

namespace {

// One block's evaluation. Fills `label_maps` and `signed_errors` when they
// are not null.
EvaluationResult EvaluateBlock(bool is_non_occluded_only,
                               const FloatImage& reconstruction,
                               const FloatImage& ground_truth,
                               const GrayImage& mask, BadPixelMaps* label_maps,
                               SignedErrors* signed_errors) {
  const size_t n_pixels = reconstruction.pixels.size();
  if (label_maps) {
    for (std::vector<PixelLabel>& map : *label_maps) {
      map.assign(n_pixels, kGood);
    }
  }
  if (signed_errors) signed_errors->assign(n_pixels, 0.0f);
  const float bound = static_cast<float>(ground_truth.width);
  std::vector<float> errors;
  uint64_t evaluated = 0;
  uint64_t bad[kThresholdCount] = {};
  double sum = 0;
  double sum_of_squares = 0;
  for (size_t i = 0; i < n_pixels; ++i) {
    const float r = reconstruction.pixels[i];
    const float g = ground_truth.pixels[i];
    if (!std::isfinite(g) || (is_non_occluded_only && mask[i] != 255)) {
      if (label_maps) {
        for (std::vector<PixelLabel>& map : *label_maps) map[i] = kExcluded;
      }
      continue;
    }
    ++evaluated;
    if (!std::isfinite(r) || r > bound || r < -bound) continue;
    const float e = r - g;
    if (signed_errors) (*signed_errors)[i] = e;
    const float a = std::fabs(e);
    errors.push_back(a);
    sum += static_cast<double>(a);
    sum_of_squares += static_cast<double>(e * e);
    for (int t = 0; t < kThresholdCount; ++t) {
      if (!(a > kBadPixelThresholds[t])) break;
      ++bad[t];
      if (label_maps) {
        (*label_maps)[t][i] = mask[i] == 255 ? kBadNonOccluded : kBadOccluded;
      }
    }
  }
  std::sort(errors.begin(), errors.end());
  const size_t n = errors.size();
  EvaluationResult result;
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
    return result;
  }
  for (int t = 0; t < kThresholdCount; ++t) {
    *bad_fields[t] = static_cast<double>(bad[t]) / n;
  }
  result.avgerr = sum / n;
  // The mean square is narrowed to float and its root taken in float.
  result.rms = std::sqrt(static_cast<float>(sum_of_squares / n));
  // The entry at a fraction of the ascending order has the index
  // floor(float(n) × fraction), computed in single precision.
  for (int q = 0; q < 4; ++q) {
    const float position = std::floor(static_cast<float>(n) * fractions[q]);
    *percentiles[q] = errors[static_cast<size_t>(position)];
  }
  return result;
}

}  // namespace

void EvaluateByReference(const FloatImage& reconstruction,
                         const FloatImage& ground_truth, const GrayImage& mask,
                         ReferenceEvaluation* reference) {
  reference->non_occluded =
      EvaluateBlock(true, reconstruction, ground_truth, mask, nullptr, nullptr);
  reference->all =
      EvaluateBlock(false, reconstruction, ground_truth, mask,
                    &reference->label_maps, &reference->signed_errors);
}

std::vector<uint64_t> MetricBits(const EvaluationResult& non_occluded,
                                 const EvaluationResult& all) {
  std::vector<uint64_t> bits;
  for (const EvaluationResult* result : {&non_occluded, &all}) {
    for (const MetricField& metric : kMetricFields) {
      uint64_t pattern;
      std::memcpy(&pattern, &(result->*metric.field), sizeof(pattern));
      bits.push_back(pattern);
    }
  }
  return bits;
}

std::vector<uint32_t> SignedErrorBits(const SignedErrors& signed_errors) {
  std::vector<uint32_t> bits(signed_errors.size());
  if (!signed_errors.empty()) {
    std::memcpy(bits.data(), signed_errors.data(),
                signed_errors.size() * sizeof(float));
  }
  return bits;
}
