#include "evaluation/error_curve.h"

#include <cmath>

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

ErrorCurve ComputeErrorCurve(const ErrorHistogram& histogram) {
  const std::vector<float>& errors = ErrorCurveErrors();
  ErrorCurve curve(errors.size(), 1.0);
  if (histogram.evaluated == 0 || histogram.upper_counts.empty()) return curve;
  // Each error is the top of its group, so the groups up to and including
  // its own hold exactly the errors at most it.
  uint64_t at_most = 0;
  uint32_t half = 0;
  for (size_t k = 0; k < errors.size(); ++k) {
    const uint32_t last = BitPattern(errors[k]) >> 16;
    for (; half <= last; ++half) at_most += histogram.upper_counts[half];
    curve[k] =
        static_cast<double>(at_most) / static_cast<double>(histogram.evaluated);
  }
  return curve;
}
