#include "evaluation/error_curve.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "evaluation/error_order.h"

namespace {

// The lowest exponent and the first step of the curve: 1.75 × 2^-4 is the
// first edge above 0.1, and 1.5 × 2^6 the last one below 100.
constexpr int kFirstExponent = -4;
constexpr int kFirstStep = 3;
constexpr int kStepsPerDoubling = 4;

std::vector<float> MakeErrors() {
  std::vector<float> errors;
  for (int k = 0; k < kErrorCurvePointCount; ++k) {
    const int step = kFirstStep + k;
    const float edge = std::ldexp(
        1.0f + static_cast<float>(step % kStepsPerDoubling) / kStepsPerDoubling,
        kFirstExponent + step / kStepsPerDoubling);
    errors.push_back(std::nextafter(edge, 0.0f));
  }
  return errors;
}

}  // namespace

const std::vector<float>& ErrorCurveErrors() {
  static const std::vector<float> errors = MakeErrors();
  return errors;
}

std::vector<float> ErrorCurveErrors(const std::vector<float>& thresholds) {
  const std::vector<float>& fixed = ErrorCurveErrors();
  std::vector<float> errors;
  std::merge(fixed.begin(), fixed.end(), thresholds.begin(), thresholds.end(),
             std::back_inserter(errors));
  errors.erase(std::unique(errors.begin(), errors.end()), errors.end());
  return errors;
}

ErrorCurve ComputeErrorCurve(const ErrorHistogram& histogram,
                             const std::vector<float>& thresholds) {
  const std::vector<float> errors = ErrorCurveErrors(thresholds);
  ErrorCurve curve(errors.size(), 1.0);
  if (histogram.evaluated == 0 || histogram.upper_counts.empty()) return curve;
  const double pixels = static_cast<double>(histogram.evaluated);
  const std::vector<float>& fixed = ErrorCurveErrors();
  const BlockCounts& counts = histogram.counts;
  // Each fixed error is the top of its group, so the groups up to and
  // including its own hold exactly the errors at most it.
  uint64_t at_most = 0;
  uint32_t half = 0;
  size_t next_fixed = 0;
  size_t next_threshold = 0;
  for (size_t k = 0; k < errors.size(); ++k) {
    if (next_fixed < fixed.size() && fixed[next_fixed] == errors[k]) {
      const uint32_t last = BitPattern(errors[k]) >> 16;
      for (; half <= last; ++half) at_most += histogram.upper_counts[half];
      curve[k] = static_cast<double>(at_most) / pixels;
      ++next_fixed;
      // A threshold of the same value counts the same pixels.
      if (next_threshold < thresholds.size() &&
          thresholds[next_threshold] == errors[k]) {
        ++next_threshold;
      }
      continue;
    }
    if (next_threshold < counts.bad.size()) {
      curve[k] =
          static_cast<double>(counts.covered - counts.bad[next_threshold]) /
          pixels;
    }
    ++next_threshold;
  }
  return curve;
}
