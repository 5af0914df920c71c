#ifndef BENCH_BENCH_SCENE_H_
#define BENCH_BENCH_SCENE_H_

#include <string>

#include "visualization/scene_images.h"

// The files of a benchmark scene directory, as make_bench_scene writes them:
// the two maps and the mask, and the images of a run with "true" as raw RGB
// bytes ("image0.rgb" on, in the order of writing), for the encode floor.

// The images of a run with "true": those of the table but the report's own.
inline int BenchImageCount() {
  int count = 0;
  for (const SceneImageEntry& entry : kSceneImages) {
    count += entry.group != SceneImageGroup::kReport;
  }
  return count;
}

inline std::string BenchRawImagePath(const std::string& directory, int index) {
  return directory + "/image" + std::to_string(index) + ".rgb";
}

#endif  // BENCH_BENCH_SCENE_H_
