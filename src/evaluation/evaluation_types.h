#ifndef EVALUATION_EVALUATION_TYPES_H_
#define EVALUATION_EVALUATION_TYPES_H_

#include <array>
#include <cstdint>
#include <vector>

// The eleven metrics of one evaluation, named after their report keys and in
// report order.
struct EvaluationResult {
  double coverage = 0;  // covered pixels ÷ evaluated pixels
  double bad_0_5 = 0;   // fractions of the covered pixels whose absolute
  double bad_1_0 = 0;   // error is above 0.5, 1, 2 and 4
  double bad_2_0 = 0;
  double bad_4_0 = 0;
  double avgerr = 0;  // mean absolute error over the covered pixels
  double rms = 0;     // root-mean-square error over the covered pixels
  double a50 = 0;     // absolute error at 50, 90, 95 and 99 % of the
  double a90 = 0;     // ascending order
  double a95 = 0;
  double a99 = 0;
};

// The class of one pixel in the map of one error threshold.
enum PixelLabel : int32_t {
  kGood = 0,            // not covered, or error not above the threshold
  kBadOccluded = 1,     // error above the threshold, mask value not 255
  kBadNonOccluded = 2,  // error above the threshold, mask value 255
  kExcluded = 3,        // not evaluated
};

constexpr int kThresholdCount = 4;

// The default error thresholds of the bad-pixel fractions and label maps,
// in order.
constexpr float kBadPixelThresholds[kThresholdCount] = {0.5f, 1.0f, 2.0f, 4.0f};

// One label map per bad-pixel threshold of the evaluation (by default
// those of kBadPixelThresholds), one entry per pixel.
using BadPixelMaps = std::vector<std::vector<PixelLabel>>;

// Reconstruction minus ground truth on covered pixels, 0 on all others.
using SignedErrors = std::vector<float>;

#endif  // EVALUATION_EVALUATION_TYPES_H_
