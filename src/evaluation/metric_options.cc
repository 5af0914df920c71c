/*
 * Names the metrics that a set of options asks for, checks such options, and moves results between
 * EvaluationResult and a flat list of values. Number text for keys and for percentile fractions
 * comes from one formatter, so equal numbers give equal keys. Values carry no key of their own:
 * position alone links them, so the order in MetricKeysOf and that of kMetricFields must agree for
 * the default options. Building keys checks nothing; CheckMetricOptions does that separately.
 */
#include "evaluation/metric_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "evaluation/metric_fields.h"
#include "io/decimal_text.h"

namespace {

// The shortest decimal that reads back to `value`, never in exponent form.
// Its digits come from the scientific form: the fixed form of a large whole
// number is as short with the value's exact digits, and takes them (1e11f
// would be 99999997952).
template <typename Number>
std::string PlainShortestText(Number value) {
  // The longest shortest-form double, such as -1.7976931348623157e+308, takes 24 characters, so
  // the conversion fits and its error code is not consulted.
  char text[64];
  const std::to_chars_result result = std::to_chars(
      text, text + sizeof(text), value, std::chars_format::scientific);
  const std::string scientific(text, result.ptr);
  const size_t e = scientific.find('e');
  if (e == std::string::npos) return scientific;  // "inf" or "nan"
  const int exponent = std::atoi(scientific.c_str() + e + 1);
  std::string sign;
  std::string digits;
  for (size_t i = 0; i < e; ++i) {
    if (scientific[i] == '-') sign = "-";
    if (scientific[i] >= '0' && scientific[i] <= '9') digits += scientific[i];
  }
  // The point goes after the first digit, moved by the exponent.
  const int point = 1 + exponent;
  const int digit_count = static_cast<int>(digits.size());
  // 0.05 arrives as "5e-02": point is -1, so one zero goes between "0." and the digit.
  if (point <= 0) return sign + "0." + std::string(-point, '0') + digits;
  // 1e11f has one digit and point 12, so eleven zeros follow; zero itself, "0e+00", stays "0".
  if (point >= digit_count) {
    return sign + digits + std::string(point - digit_count, '0');
  }
  return sign + digits.substr(0, point) + "." + digits.substr(point);
}

std::string WithUnderscore(std::string text) {
  for (char& c : text) {
    if (c == '.') c = '_';
  }
  return text;
}

}  // namespace

std::string DecimalText(float value) { return PlainShortestText(value); }

std::string DecimalText(double value) { return PlainShortestText(value); }

std::string KeyText(float value) { return WithUnderscore(DecimalText(value)); }

std::string KeyText(double value) { return WithUnderscore(DecimalText(value)); }

Percentile PercentileOf(double p) {
  // Moving the decimal point in the text keeps the fraction the float
  // nearest to p / 100 itself, with no double rounding on the way.
  float fraction = 0;
  ReadDecimal(PlainShortestText(p) + "e-2", &fraction);
  return Percentile{p, fraction};
}

std::string ThresholdKey(float threshold) {
  std::string text = PlainShortestText(threshold);
  // Must precede WithUnderscore, which removes the point searched for here. Percentile keys skip
  // this step, so 50 gives "a50" while threshold 1 gives "bad_1_0".
  if (text.find('.') == std::string::npos) text += ".0";
  return "bad_" + WithUnderscore(text);
}

std::string PercentileKey(double p) { return "a" + KeyText(p); }

// With n thresholds and m percentiles there are 3 + n + m keys, plus one for the outlier rate and
// as many again as the bad and outlier keys for the dense rates: 11 by default, 17 with both
// flags.
MetricKeys MetricKeysOf(const MetricOptions& options) {
  MetricKeys keys = {"coverage"};
  for (const float threshold : options.thresholds) {
    keys.push_back(ThresholdKey(threshold));
  }
  if (options.has_outlier_rate) keys.push_back("d1");
  if (options.has_dense) {
    for (const float threshold : options.thresholds) {
      keys.push_back(kDenseKeyPrefix + ThresholdKey(threshold));
    }
    if (options.has_outlier_rate)
      keys.push_back(std::string(kDenseKeyPrefix) + "d1");
  }
  keys.push_back("avgerr");
  keys.push_back("rms");
  for (const Percentile& p : options.percentiles) {
    keys.push_back(PercentileKey(p.value));
  }
  return keys;
}

bool IsDefault(const MetricOptions& options) {
  const MetricOptions defaults;
  // The sizes are compared before the loop below indexes both lists. The sign test is needed
  // because isinf also accepts negative infinity.
  if (options.thresholds != defaults.thresholds ||
      options.percentiles.size() != defaults.percentiles.size() ||
      options.has_outlier_rate || options.has_dense ||
      !std::isinf(options.max_disparity) || options.max_disparity < 0) {
    return false;
  }
  for (size_t q = 0; q < defaults.percentiles.size(); ++q) {
    if (options.percentiles[q].fraction != defaults.percentiles[q].fraction ||
        options.percentiles[q].value != defaults.percentiles[q].value) {
      return false;
    }
  }
  return true;
}

MetricValues ValuesOf(const EvaluationResult& result) {
  MetricValues values;
  for (const MetricField& metric : kMetricFields) {
    values.push_back(result.*metric.field);
  }
  return values;
}

EvaluationResult ResultOf(const MetricValues& values) {
  EvaluationResult result;
  for (int m = 0; m < kMetricCount; ++m) {
    // A list shorter than eleven makes at() throw, but a longer one goes unnoticed: with "d1"
    // present, its value at index 5 would land in avgerr.
    result.*kMetricFields[m].field = values.at(m);
  }
  return result;
}

bool CheckMetricOptions(const MetricOptions& options, std::string* reason) {
  if (options.thresholds.empty() ||
      options.thresholds.size() > kMaxThresholds) {
    *reason = "needs 1 to " + std::to_string(kMaxThresholds) + " thresholds";
    return false;
  }
  if (options.percentiles.empty() ||
      options.percentiles.size() > kMaxPercentiles) {
    *reason = "needs 1 to " + std::to_string(kMaxPercentiles) + " percentiles";
    return false;
  }
  for (size_t t = 0; t < options.thresholds.size(); ++t) {
    const float threshold = options.thresholds[t];
    // signbit also refuses -0.0, which a test for < 0 would let through and whose key would be
    // "bad_-0_0".
    if (!std::isfinite(threshold) || std::signbit(threshold) ||
        (t > 0 && !(options.thresholds[t - 1] < threshold))) {
      *reason =
          "thresholds must be finite, not negative and strictly ascending";
      return false;
    }
  }
  for (size_t q = 0; q < options.percentiles.size(); ++q) {
    const double p = options.percentiles[q].value;
    // Written as a negated range so that NaN, for which every comparison is false, is refused too.
    if (!(p > 0 && p < 100) ||
        (q > 0 && !(options.percentiles[q - 1].value < p))) {
      *reason = "percentiles must be above 0, below 100 and strictly ascending";
      return false;
    }
  }
  // Infinity passes, being the default that sets no limit.
  if (!(options.max_disparity > 0)) {
    *reason = "the maximum disparity must be above 0";
    return false;
  }
  return true;
}
