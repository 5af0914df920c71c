#ifndef BENCH_BENCH_SCENE_H_
#define BENCH_BENCH_SCENE_H_

#include <string>

// The files of a benchmark scene directory, as make_bench_scene writes them:
// the two maps and the mask, and the seven images of a run with "true" as
// raw RGB bytes ("image0.rgb" to "image6.rgb", in the order of writing), for
// the encode floor.
constexpr int kBenchImageCount = 7;

inline std::string BenchRawImagePath(const std::string& directory, int index) {
  return directory + "/image" + std::to_string(index) + ".rgb";
}

#endif  // BENCH_BENCH_SCENE_H_
