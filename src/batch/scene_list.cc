/*
 * Tells which inputs a scene has and lists those read from files, knowing the ones held in memory
 * by their names in `array_inputs`.
 */
#include "batch/scene_list.h"

#include <algorithm>

namespace {

bool IsArrayInput(const BatchScene& scene, const std::string& name) {
  return std::find(scene.array_inputs.begin(), scene.array_inputs.end(),
                   name) != scene.array_inputs.end();
}

}  // namespace

bool HasNonOccludedGroundTruth(const BatchScene& scene) {
  // By the path alone, a map given as an array would be missed and NamedInputsOf would list an
  // empty mask path instead.
  return !scene.non_occluded_ground_truth_path.empty() ||
         IsArrayInput(scene, "non_occluded_ground_truth");
}

bool HasRuntime(const BatchScene& scene) {
  return !scene.runtime_path.empty() || scene.has_runtime_value;
}

std::vector<NamedInput> NamedInputsOf(const BatchScene& scene) {
  std::vector<NamedInput> all = {
      {"reconstruction", &scene.reconstruction_path},
      {"ground_truth", &scene.ground_truth_path},
      HasNonOccludedGroundTruth(scene)
          ? NamedInput{"non_occluded_ground_truth",
                       &scene.non_occluded_ground_truth_path}
          : NamedInput{"mask", &scene.mask_path}};
  for (const SceneRegion& region : scene.regions) {
    all.push_back({kRegionInputPrefix + region.name, &region.path});
  }
  std::vector<NamedInput> inputs;
  for (const NamedInput& input : all) {
    // Names are compared whole, so a region "sky" held in memory must stand in `array_inputs` as
    // "region:sky".
    if (!IsArrayInput(scene, input.name)) inputs.push_back(input);
  }
  // A run time given as a value has no path to list.
  if (!scene.runtime_path.empty()) {
    inputs.push_back({"runtime", &scene.runtime_path});
  }
  return inputs;
}
