#include "batch/scene_list.h"

#include <algorithm>

bool HasNonOccludedGroundTruth(const BatchScene& scene) {
  return !scene.non_occluded_ground_truth_path.empty() ||
         scene.arrays.non_occluded_ground_truth.pixels;
}

bool HasRuntime(const BatchScene& scene) {
  return !scene.runtime_path.empty() || scene.has_runtime_value;
}

std::vector<NamedInput> NamedInputsOf(const BatchScene& scene) {
  const SceneArrays& arrays = scene.arrays;
  std::vector<NamedInput> inputs;
  if (!arrays.reconstruction.pixels) {
    inputs.push_back({"reconstruction", &scene.reconstruction_path});
  }
  if (!arrays.ground_truth.pixels) {
    inputs.push_back({"ground_truth", &scene.ground_truth_path});
  }
  if (HasNonOccludedGroundTruth(scene)) {
    if (!arrays.non_occluded_ground_truth.pixels) {
      inputs.push_back(
          {"non_occluded_ground_truth", &scene.non_occluded_ground_truth_path});
    }
  } else if (!arrays.mask.pixels && !arrays.has_no_mask) {
    inputs.push_back({"mask", &scene.mask_path});
  }
  for (size_t r = 0; r < scene.regions.size(); ++r) {
    if (r < arrays.regions.size() && arrays.regions[r].pixels) continue;
    const SceneRegion& region = scene.regions[r];
    inputs.push_back({kRegionInputPrefix + region.name, &region.path});
  }
  if (!scene.runtime_path.empty()) {
    inputs.push_back({"runtime", &scene.runtime_path});
  }
  return inputs;
}
