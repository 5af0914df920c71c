#ifndef UTIL_SCENE_ENTRIES_H_
#define UTIL_SCENE_ENTRIES_H_

#include <string>
#include <vector>

#include "batch/scene_list.h"

// What the tests of the scene lists compare of the entries they read.

// The scene and method of each entry, as "scene/method".
inline std::vector<std::string> EntriesOf(
    const std::vector<BatchScene>& scenes) {
  std::vector<std::string> entries;
  for (const BatchScene& scene : scenes) {
    entries.push_back(scene.name + "/" + scene.method);
  }
  return entries;
}

// The regions of each scene as "name=path".
inline std::vector<std::string> RegionsOf(const BatchScene& scene) {
  std::vector<std::string> regions;
  for (const SceneRegion& region : scene.regions) {
    regions.push_back(region.name + "=" + region.path);
  }
  return regions;
}

#endif  // UTIL_SCENE_ENTRIES_H_
