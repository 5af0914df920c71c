#ifndef PYTHON_BENCHMARK_OPTIONS_H_
#define PYTHON_BENCHMARK_OPTIONS_H_

#include <pybind11/pybind11.h>

#include "batch/batch_run.h"

// The options of a run that change its numbers, as evaluate_benchmark()
// and Benchmark() take them as keywords (None for a default); ValueError
// for one the batch tool would refuse.
BatchOptions ToBatchOptions(pybind11::handle thresholds,
                            pybind11::handle percentiles, bool outlier_rate,
                            pybind11::handle max_disparity,
                            bool scaled_reconstructions, bool fill_holes,
                            pybind11::handle disparity_bins,
                            pybind11::handle max_pixels,
                            pybind11::handle ground_truth_invalid, bool dense);

#endif  // PYTHON_BENCHMARK_OPTIONS_H_
