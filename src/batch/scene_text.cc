#include "batch/scene_text.h"

#include "batch/utf8_text.h"

bool IsSceneTextValid(const BatchScene& scene, std::string* reason) {
  if (!IsValidUtf8(scene.name)) {
    *reason = "scene name \"" + scene.name + "\" is not valid UTF-8";
    return false;
  }
  const std::pair<const char*, const std::string*> kPaths[] = {
      {"reconstruction", &scene.reconstruction_path},
      {"ground_truth", &scene.ground_truth_path},
      {"mask", &scene.mask_path},
      {"non_occluded_ground_truth", &scene.non_occluded_ground_truth_path},
  };
  for (const auto& path : kPaths) {
    if (IsValidUtf8(*path.second)) continue;
    *reason = std::string("the ") + path.first + " path \"" + *path.second +
              "\" is not valid UTF-8";
    return false;
  }
  return true;
}
