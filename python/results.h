#ifndef PYTHON_RESULTS_H_
#define PYTHON_RESULTS_H_

#include <pybind11/pybind11.h>

#include "evaluation/metric_options.h"

// One block of an evaluation, as a Block holds it: the values in the order
// of the keys, which are MetricKeysOf the evaluation's options.
struct MetricBlock {
  MetricKeys keys;
  MetricValues values;
};

// Both blocks of one evaluation, as `evaluate` returns them.
struct EvaluationBlocks {
  MetricBlock non_occluded;
  MetricBlock all;
};

// The values of a block as a dict keyed by `keys`, in their order.
pybind11::dict BlockDict(const MetricKeys& keys, const MetricValues& values);

// The keys as a list, in their order.
pybind11::list KeyList(const MetricKeys& keys);

#endif  // PYTHON_RESULTS_H_
