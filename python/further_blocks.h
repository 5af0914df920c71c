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
// ask for them, and the maps the library's own EvaluateSceneBlocks
// evaluates them on, so that they are disparity-eval-batch's to the bit.

// The masks of `regions`: None (no region) or a mapping of names to masks
// of the ground truth's shape, taken as ToMask takes the mask. Each name,
// in the mapping's order, goes into request->regions (without a path);
// ValueError for a name the batch tool refuses or a mask ToMask refuses.
std::vector<MaskArgument> ToRegions(pybind11::handle regions,
                                    const MapArgument& ground_truth,
                                    SceneRequest* request);

// How many times scaled_reconstruction=True enlarges `reconstruction`: 1
// for the ground truth's shape, 2 or 4 for 1/2 or 1/4 of it as
// FindReconstructionScale takes them; ValueError naming both shapes for any
// other.
int32_t ScaleOf(const MapArgument& reconstruction,
                const MapArgument& ground_truth);

// `reconstruction` enlarged `scale` times to the shape of `ground_truth`,
// as the batch tool enlarges it.
FloatImage EnlargedMap(const MapArgument& reconstruction, int32_t scale,
                       const MapArgument& ground_truth);

// The maps of a scene as EvaluateSceneBlocks takes them: `reconstruction`
// (already enlarged), and copies of the ground truth, the mask and the
// regions' masks in the library's records. Touches no Python object.
void CopySceneMaps(FloatImage&& reconstruction, const MapArgument& ground_truth,
                   const MaskArgument& mask,
                   const std::vector<MaskArgument>& regions,
                   SceneEvaluation* scene);

#endif  // PYTHON_FURTHER_BLOCKS_H_
