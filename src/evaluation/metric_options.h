#ifndef EVALUATION_METRIC_OPTIONS_H_
#define EVALUATION_METRIC_OPTIONS_H_

#include <limits>
#include <string>
#include <vector>

#include "evaluation/evaluation_types.h"

// A percentile of the absolute errors: p as given (0 < p < 100) and p / 100
// as the nearest float to that decimal, by which the rank is found.
struct Percentile {
  double value = 0;
  float fraction = 0;
};

// Makes the percentile p, whose fraction is the float nearest to the
// decimal of p's shortest text divided by 100 (for 99.9, 0.999f).
Percentile PercentileOf(double p);

// What a block of metrics holds beyond the fixed coverage, mean and RMS.
// The defaults give the eleven metrics of EvaluationResult, in its order.
struct MetricOptions {
  // The bad-pixel thresholds, strictly ascending, each finite and >= 0.
  std::vector<float> thresholds = {kBadPixelThresholds,
                                   kBadPixelThresholds + kThresholdCount};
  std::vector<Percentile> percentiles = {
      {50, 0.5f}, {90, 0.9f}, {95, 0.95f}, {99, 0.99f}};
  // The driving benchmarks' outlier rate, `d1`: the covered pixels whose
  // absolute error a is above 3 and above 0.05 × |true disparity|.
  bool has_outlier_rate = false;
  // The dense rates, `dense_bad_...` per threshold (and `dense_d1` with the
  // outlier rate): the evaluated pixels that are bad or not covered, as a
  // fraction of all evaluated pixels, so that holes count against a method.
  bool has_dense = false;
  // A pixel whose true disparity is at least this is not evaluated.
  float max_disparity = std::numeric_limits<float>::infinity();
};

// At most this many thresholds and percentiles each.
constexpr size_t kMaxThresholds = 12;
constexpr size_t kMaxPercentiles = 12;

// The values of one block, in the order of MetricKeys: "coverage", a
// "bad_..." per threshold, "d1" when asked for, the dense rates when asked
// for ("dense_bad_..." per threshold, then "dense_d1" with "d1"), "avgerr",
// "rms", then an "a..." per percentile.
using MetricValues = std::vector<double>;
using MetricKeys = std::vector<std::string>;

MetricKeys MetricKeysOf(const MetricOptions& options);

// What a dense rate's key starts with, before the key of its fraction of
// covered pixels ("dense_bad_2_0", "dense_d1").
constexpr char kDenseKeyPrefix[] = "dense_";

// The shortest plain decimal of `value`, never in exponent form: "2.5".
std::string DecimalText(float value);
std::string DecimalText(double value);

// DecimalText with "_" for the point: 2.5 gives "2_5", 10 "10"; the text
// of keys and block names.
std::string KeyText(float value);
std::string KeyText(double value);

// "bad_" and the threshold's shortest decimal with "_" for the point and
// at least one digit after it: 0.25 gives "bad_0_25", 3 "bad_3_0".
std::string ThresholdKey(float threshold);
// "a" and the shortest decimal of p, "_" for a point: "a75", "a99_9".
std::string PercentileKey(double p);

// Whether the options are the defaults (keys and values alike), whose
// values are EvaluationResult's.
bool IsDefault(const MetricOptions& options);

// The eleven values of a result in key order, and back; the values must be
// of the default options.
MetricValues ValuesOf(const EvaluationResult& result);
EvaluationResult ResultOf(const MetricValues& values);

// Checks options read from outside: the counts, thresholds finite, >= 0 and
// strictly ascending, percentiles strictly between 0 and 100 and strictly
// ascending, a maximum disparity above 0 (not NaN). False with a reason.
bool CheckMetricOptions(const MetricOptions& options, std::string* reason);

#endif  // EVALUATION_METRIC_OPTIONS_H_
