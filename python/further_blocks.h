#ifndef PYTHON_FURTHER_BLOCKS_H_
#define PYTHON_FURTHER_BLOCKS_H_

#include <pybind11/pybind11.h>

#include <cstdint>
#include <vector>

#include "evaluation/metric_options.h"
#include "io/image_types.h"
#include "python/arrays.h"
#include "scene/scene_run.h"

// evaluate()'s share of the batch tool's further blocks: the arguments that
// ask for them, and their values, computed by the library's own
// EvaluateSceneBlocks, so that they are disparity-eval-batch's to the bit.

// The masks of `regions`: None (no region) or a mapping of names to masks
// of the ground truth's shape, taken as ToMask takes the mask. Each name,
// in the mapping's order, goes into request->regions (without a path);
// ValueError for a name the batch tool refuses or a mask ToMask refuses.
std::vector<MaskArgument> ToRegions(pybind11::handle regions,
                                    const MapArgument& ground_truth,
                                    SceneRequest* request);

// How many times scaled_reconstruction=True enlarges `reconstruction`: 1
// for the ground truth's shape, 2 or 4 for exactly 1/2 or 1/4 of it in
// both directions; ValueError naming both shapes for any other.
int32_t ScaleOf(const MapArgument& reconstruction,
                const MapArgument& ground_truth);

// `reconstruction` enlarged `scale` times, as the batch tool enlarges it.
FloatImage EnlargedMap(const MapArgument& reconstruction, int32_t scale);

// The values of every block of SceneBlockNames(request), in its order,
// from the maps (`reconstruction` already enlarged) and the two blocks of
// the reconstruction over the whole ground truth. The maps and masks are
// copied into the library's records. Touches no Python object.
std::vector<MetricValues> EvaluateFurtherBlocks(
    const SceneRequest& request, FloatImage&& reconstruction,
    const MapArgument& ground_truth, const MaskArgument& mask,
    const std::vector<MaskArgument>& regions, const MetricValues& non_occluded,
    const MetricValues& all);

#endif  // PYTHON_FURTHER_BLOCKS_H_
