#ifndef PYTHON_BATCH_ARGUMENTS_H_
#define PYTHON_BATCH_ARGUMENTS_H_

#include <pybind11/pybind11.h>

#include <vector>

#include "python/arrays.h"

// The samples of evaluate_batch, each converted as evaluate() converts its
// maps and mask. The maps are an array (or tensor) of shape (B, H, W) or
// (B, 1, H, W), converted once and then read sample by sample in place, or
// a list or tuple of 2-D maps, each converted on its own (and so of any
// size). The masks are None (every pixel non-occluded), one 2-D mask for
// every sample, an array of the maps' batch shape, or a list or tuple (of
// masks or None). Every mistake raises ValueError naming the argument, the
// sample and the shapes.
struct BatchArguments {
  std::vector<MapArgument> reconstructions;
  std::vector<MapArgument> ground_truths;
  std::vector<MaskArgument> masks;
};

BatchArguments ToBatchArguments(pybind11::handle reconstructions,
                                pybind11::handle ground_truths,
                                pybind11::handle masks);

#endif  // PYTHON_BATCH_ARGUMENTS_H_
