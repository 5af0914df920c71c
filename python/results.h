#ifndef PYTHON_RESULTS_H_
#define PYTHON_RESULTS_H_

#include <pybind11/pybind11.h>

#include "evaluation/evaluation_types.h"

// Both blocks of one evaluation, as `evaluate` returns them.
struct EvaluationBlocks {
  EvaluationResult non_occluded;
  EvaluationResult all;
};

// The eleven metrics of a block as a dict keyed by their report keys, in
// report order.
pybind11::dict BlockDict(const EvaluationResult& block);

#endif  // PYTHON_RESULTS_H_
