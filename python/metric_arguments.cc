/*
 * Turns the Python arguments for metric options into the library's values, or raises ValueError
 * with the refused object at the end of the message. Numbers are read as doubles, and all but the
 * percentiles then go through NearestFloat, so the checks see the floats that the evaluation will
 * use. ToMetricOptions puts the parts together, and metric_keys uses it to list the keys without
 * evaluating anything.
 */
#include "python/metric_arguments.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "io/decimal_text.h"
#include "python/bindings.h"
#include "python/results.h"
#include "scene/scene_blocks.h"

namespace py = pybind11;

namespace {

// The float nearest to the shortest decimal of `value`, as the batch tool
// reads that text (in any locale the Python program may have set).
// Rounding the double itself could differ: 1.0000000596046448 lies just
// above the midpoint of two floats, which its double is.
float NearestFloat(double value) {
  // The shortest text of a double takes at most 24 characters, as in -1.7976931348623157e+308, so
  // the buffer cannot run out.
  char text[64];
  const std::to_chars_result written =
      std::to_chars(text, text + sizeof(text), value);
  float nearest = 0;
  ReadDecimal(std::string_view(text, written.ptr - text), &nearest);
  return nearest;
}

// PyFloat_AsDouble returns -1.0 both for a real -1 and for a failure, so only a pending Python
// error tells them apart. The error is cleared because the callers raise a ValueError of their
// own.
bool ToDouble(py::handle item, double* value) {
  const double number = PyFloat_AsDouble(item.ptr());
  if (number == -1.0 && PyErr_Occurred()) {
    PyErr_Clear();
    return false;
  }
  *value = number;
  return true;
}

// Reads up to `limit` + 1 numbers, enough to tell that there are too many.
// A str is refused, though Python can iterate over it.
bool ReadNumbers(py::handle sequence, size_t limit,
                 std::vector<double>* values) {
  // Iterating over bytes gives ints, so b"\x01\x02" would pass as the numbers 1 and 2 if it were
  // not refused here.
  if (py::isinstance<py::str>(sequence) ||
      py::isinstance<py::bytes>(sequence) ||
      !py::isinstance<py::iterable>(sequence)) {
    return false;
  }
  for (const py::handle item : sequence) {
    double value = 0;
    // The size is tested before the item is added. With a limit of 2, a third number is stored and
    // a fourth ends the loop, so even an endless generator stops; a list of exactly three is left
    // for the caller's check to refuse.
    if (values->size() > limit || !ToDouble(item, &value)) return false;
    values->push_back(value);
  }
  return true;
}

// repr() of the value the message ends with, on one line (a 2-D array's
// repr spans several).
std::string OneLineRepr(py::handle value) {
  const std::string text = py::repr(value).cast<std::string>();
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    // A line break and the spaces that indent the next line become one space: "[[1, 2],\n [3, 4]]"
    // turns into "[[1, 2], [3, 4]]".
    if (text[i] != '\n') {
      line += text[i];
      continue;
    }
    line += ' ';
    while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
  }
  return line;
}

// The check runs on the rounded floats and not on the doubles. (1, 1.00000001) ascends as doubles,
// but both round to the float 1, so it is refused.
std::vector<float> ToThresholds(py::handle object) {
  std::vector<double> numbers;
  MetricOptions options;
  std::string reason;
  const bool is_read = ReadNumbers(object, kMaxThresholds, &numbers);
  // A new MetricOptions already holds the default thresholds, which must go before the caller's
  // are added. An empty sequence therefore stays empty and is refused, and does not fall back to
  // the defaults.
  options.thresholds.clear();
  for (const double number : numbers) {
    options.thresholds.push_back(NearestFloat(number));
  }
  if (!is_read || !CheckMetricOptions(options, &reason)) {
    throw py::value_error("thresholds takes 1 to " +
                          std::to_string(kMaxThresholds) +
                          " finite numbers of at least 0, strictly ascending "
                          "as floats, such as (1, 2, 3, 5): " +
                          OneLineRepr(object));
  }
  return options.thresholds;
}

// Works like ToThresholds, but PercentileOf gets the double itself, with no rounding to float.
std::vector<Percentile> ToPercentiles(py::handle object) {
  std::vector<double> numbers;
  MetricOptions options;
  std::string reason;
  const bool is_read = ReadNumbers(object, kMaxPercentiles, &numbers);
  options.percentiles.clear();
  for (const double p : numbers) options.percentiles.push_back(PercentileOf(p));
  if (!is_read || !CheckMetricOptions(options, &reason)) {
    throw py::value_error("percentiles takes 1 to " +
                          std::to_string(kMaxPercentiles) +
                          " strictly ascending numbers above 0 and below "
                          "100, such as (50, 90, 99.9): " +
                          OneLineRepr(object));
  }
  return options.percentiles;
}

// Infinity is the library's "no maximum"; here that is None, and a number
// must be one the batch tool's --max-disparity takes.
float ToMaxDisparity(py::handle object) {
  double number = 0;
  const bool is_read = ToDouble(object, &number);
  // An object that is not a number becomes 0 here, which the test below refuses, so is_read needs
  // no check of its own.
  const float max_disparity = NearestFloat(is_read ? number : 0);
  if (!std::isfinite(max_disparity) || !(max_disparity > 0)) {
    throw py::value_error(
        "max_disparity takes a finite number above 0, such as 192, or None: " +
        OneLineRepr(object));
  }
  return max_disparity;
}

}  // namespace

std::vector<float> ToDisparityBins(py::handle object) {
  std::vector<double> numbers;
  const bool is_read = ReadNumbers(object, kMaxDisparityBins, &numbers);
  std::vector<float> bounds;
  // Rounded before the check, so two bounds that meet in the same float are refused as not
  // ascending.
  for (const double number : numbers) bounds.push_back(NearestFloat(number));
  // The batch tool's plain decimals have no sign, so -0 is refused with the
  // negative numbers, as for a threshold.
  if (!is_read || !AreDisparityBinsValid(bounds)) {
    throw py::value_error("disparity_bins takes 1 to " +
                          std::to_string(kMaxDisparityBins) +
                          " finite numbers of at least 0, strictly ascending "
                          "as floats, such as (10, 40): " +
                          OneLineRepr(object));
  }
  return bounds;
}

// None keeps the default that MetricOptions starts with; an argument is converted and checked only
// when it is given.
MetricOptions ToMetricOptions(py::handle thresholds, py::handle percentiles,
                              bool has_outlier_rate, py::handle max_disparity) {
  MetricOptions options;
  if (!thresholds.is_none()) options.thresholds = ToThresholds(thresholds);
  if (!percentiles.is_none()) options.percentiles = ToPercentiles(percentiles);
  options.has_outlier_rate = has_outlier_rate;
  if (!max_disparity.is_none()) {
    options.max_disparity = ToMaxDisparity(max_disparity);
  }
  return options;
}

float ToGroundTruthInvalid(py::handle value) {
  double number = 0;
  const bool is_read = ToDouble(value, &number);
  // Infinity stands for an unreadable object because 0 is a valid mark; the finite test below then
  // refuses it along with infinities and NaN.
  const float mark =
      is_read ? NearestFloat(number) : std::numeric_limits<float>::infinity();
  if (!std::isfinite(mark)) {
    throw py::value_error(
        "ground_truth_invalid takes a finite number, such as 0, or None: " +
        OneLineRepr(value));
  }
  return mark;
}

// Wraps the number in a list of one so that it meets the same check as the thresholds of
// ToThresholds.
float ToThreshold(py::handle threshold) {
  double number = 0;
  MetricOptions options;
  std::string reason;
  const bool is_read = ToDouble(threshold, &number);
  options.thresholds = {NearestFloat(number)};
  // An unreadable object leaves number at 0, which is a valid threshold, so is_read must be tested
  // as well.
  if (!is_read || !CheckMetricOptions(options, &reason)) {
    throw py::value_error(
        "threshold takes a finite number of at least 0, such as 1: " +
        OneLineRepr(threshold));
  }
  return options.thresholds[0];
}

void BindMetricKeys(py::module_& module) {
  module.def(
      "metric_keys",
      [](py::handle thresholds, py::handle percentiles, bool outlier_rate,
         bool dense) {
        MetricOptions options =
            ToMetricOptions(thresholds, percentiles, outlier_rate, py::none());
        // ToMetricOptions has no argument for dense, so it is set afterwards, before the keys are
        // made.
        options.has_dense = dense;
        return KeyList(MetricKeysOf(options));
      },
      py::arg("thresholds") = py::none(), py::arg("percentiles") = py::none(),
      py::arg("outlier_rate") = false, py::arg("dense") = false,
      R"doc(The keys of a block that evaluate() gives with these options, in order.

coverage, bad_<t> per threshold (bad_0_25, bad_3_0), d1 with
outlier_rate=True, with dense=True dense_bad_<t> per threshold (and
dense_d1), avgerr, rms, then a<p> per percentile (a75, a99_9); the
number in a key is the threshold's float, or the percentile, in its
shortest decimal with _ for the point. With no options, list(METRICS).
Raises ValueError for options evaluate() refuses.)doc");
}
