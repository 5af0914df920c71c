/*
 * Parses the text of the metric options into numbers and checks them. Each parser fills a local
 * value first and assigns the caller's output only once everything has passed; on failure it
 * returns false, leaves that output alone and puts a message ending in the given text into
 * `error`. The list options share ReadList, which refuses the whole list at its first bad item.
 */
#include "app/metric_arguments.h"

#include <cmath>
#include <limits>

#include "io/decimal_text.h"

namespace {

// Takes "5", "5." and ".5"; refuses "", ".", "1.2.3", "-1" and "1e3".
bool IsPlainDecimal(const std::string& text) {
  int digits = 0;
  int points = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else {
      return false;
    }
  }
  return digits > 0 && points <= 1;
}

// Splits "a,b,c" into its items; an empty item is kept, to be refused.
std::vector<std::string> Items(const std::string& text) {
  std::vector<std::string> items;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    // For the last item `comma` is npos, and substr cuts the oversized count at the end of the
    // text. "1," gives "1" and "", as `start` may equal the text's size.
    items.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

// The nearest Number to a text that ReadDecimal reads, else `otherwise`.
template <typename Number>
Number DecimalOr(const std::string& text, Number otherwise) {
  Number value = otherwise;
  ReadDecimal(text, &value);
  return value;
}

// Reads a list of plain decimals into `values`.
template <typename Number>
bool ReadList(const std::string& text, std::vector<Number>* values) {
  values->clear();
  for (const std::string& item : Items(text)) {
    if (!IsPlainDecimal(item)) return false;
    const Number value = DecimalOr<Number>(item, 0);
    if (!std::isfinite(value)) return false;
    values->push_back(value);
  }
  return true;
}

}  // namespace

bool ParseThresholds(const std::string& text, std::vector<float>* thresholds,
                     std::string* error) {
  MetricOptions options;
  std::string reason;
  // The other options keep their defaults, so the check turns on the thresholds given. Its
  // `reason` is dropped in favour of the message below.
  if (!ReadList<float>(text, &options.thresholds) ||
      !CheckMetricOptions(options, &reason)) {
    *error = "--thresholds takes 1 to " + std::to_string(kMaxThresholds) +
             " strictly ascending numbers joined by commas, such as 1,2,3,5: " +
             text;
    return false;
  }
  *thresholds = options.thresholds;
  return true;
}

bool ParsePercentiles(const std::string& text,
                      std::vector<Percentile>* percentiles,
                      std::string* error) {
  std::vector<double> values;
  MetricOptions options;
  std::string reason;
  bool is_read = ReadList<double>(text, &values);
  // Drops the default percentiles, which would otherwise precede the given ones.
  options.percentiles.clear();
  for (const double p : values) options.percentiles.push_back(PercentileOf(p));
  // After a failed read `values` still holds the items before the bad one: "50,x" leaves 50, which
  // could pass the check alone, so `is_read` has to be tested too.
  if (!is_read || !CheckMetricOptions(options, &reason)) {
    *error = "--percentiles takes 1 to " + std::to_string(kMaxPercentiles) +
             " strictly ascending numbers above 0 and below 100 joined by "
             "commas, such as 50,90,99.9: " +
             text;
    return false;
  }
  *percentiles = options.percentiles;
  return true;
}

bool ParseMaxDisparity(const std::string& text, float* max_disparity,
                       std::string* error) {
  // Text that is no plain decimal becomes 0, which the test below refuses together with a real 0.
  const float value = IsPlainDecimal(text) ? DecimalOr<float>(text, 0) : 0.0f;
  if (!std::isfinite(value) || !(value > 0)) {
    *error = "--max-disparity takes a number above 0, such as 192: " + text;
    return false;
  }
  *max_disparity = value;
  return true;
}

bool ParseGroundTruthInvalid(const std::string& text, float* value,
                             std::string* error) {
  // One leading minus is set aside for the check, but the number is read from the whole text to
  // keep its sign. "-1" passes as "1"; "--1" leaves "-1" and "-" leaves "", both refused through
  // the infinity fallback.
  const bool is_negative = !text.empty() && text[0] == '-';
  const std::string digits = is_negative ? text.substr(1) : text;
  const float number = IsPlainDecimal(digits)
                           ? DecimalOr<float>(text, 0)
                           : std::numeric_limits<float>::infinity();
  if (!std::isfinite(number)) {
    *error = "--ground-truth-invalid takes a number, such as 0 or -1: " + text;
    return false;
  }
  *value = number;
  return true;
}

bool ParseDisparityBins(const std::string& text, std::vector<float>* bounds,
                        std::string* error) {
  std::vector<float> values;
  if (!ReadList<float>(text, &values) || !AreDisparityBinsValid(values)) {
    *error =
        "--disparity-bins takes 1 to " + std::to_string(kMaxDisparityBins) +
        " strictly ascending numbers joined by commas, such as 10,40: " + text;
    return false;
  }
  *bounds = values;
  return true;
}
