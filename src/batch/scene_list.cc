#include "batch/scene_list.h"

std::vector<NamedInput> NamedInputsOf(const BatchScene& scene) {
  const bool has_mask = scene.non_occluded_ground_truth_path.empty();
  std::vector<NamedInput> inputs = {
      {"reconstruction", &scene.reconstruction_path},
      {"ground_truth", &scene.ground_truth_path},
      has_mask ? NamedInput{"mask", &scene.mask_path}
               : NamedInput{"non_occluded_ground_truth",
                            &scene.non_occluded_ground_truth_path}};
  for (const SceneRegion& region : scene.regions) {
    inputs.push_back({kRegionInputPrefix + region.name, &region.path});
  }
  if (!scene.runtime_path.empty()) {
    inputs.push_back({"runtime", &scene.runtime_path});
  }
  return inputs;
}
