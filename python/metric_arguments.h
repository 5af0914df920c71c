#ifndef PYTHON_METRIC_ARGUMENTS_H_
#define PYTHON_METRIC_ARGUMENTS_H_

#include <pybind11/pybind11.h>

#include <vector>

#include "evaluation/metric_options.h"

// The metric keyword arguments of the module, as the batch tool's
// --thresholds, --percentiles, --outlier-rate and --max-disparity take them.
// A number is read as the batch tool reads its shortest decimal, the text
// repr() shows: a threshold and the maximum disparity become the float
// nearest to that decimal, a percentile's fraction is PercentileOf's; so
// thresholds=[0.1] is --thresholds 0.1 to the bit. None keeps the default
// (no maximum disparity). Every value CheckMetricOptions refuses, and
// anything that is not a sequence of real numbers, raises ValueError with
// one line naming the argument and what it takes.
MetricOptions ToMetricOptions(pybind11::handle thresholds,
                              pybind11::handle percentiles,
                              bool has_outlier_rate,
                              pybind11::handle max_disparity);

// The bounds of disparity_bins, as the batch tool's --disparity-bins takes
// them: 1 to kMaxDisparityBins finite numbers of at least 0, each the float
// nearest to its shortest decimal, strictly ascending as floats; ValueError
// for any other value.
std::vector<float> ToDisparityBins(pybind11::handle bins);

// ground_truth_invalid, as the batch tool's --ground-truth-invalid takes
// it: a finite number, the float nearest to its shortest decimal;
// ValueError for any other value.
float ToGroundTruthInvalid(pybind11::handle value);

// The one threshold of bad_pixel_image, read as a threshold of
// ToMetricOptions; ValueError for one it refuses.
float ToThreshold(pybind11::handle threshold);

#endif  // PYTHON_METRIC_ARGUMENTS_H_
