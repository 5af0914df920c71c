// Writes a large synthetic scene for the benchmarks (see
// tools/synthetic_scene.h), and the seven images that a run with "true"
// draws of it as raw RGB files, which the encode floor encodes.
//
// Usage: make_bench_scene WIDTH HEIGHT DIRECTORY

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "bench/bench_scene.h"
#include "evaluation/disparity_evaluation.h"
#include "tools/synthetic_scene.h"
#include "visualization/scene_images.h"

namespace {

bool WriteRaw(const std::string& path, const RgbImage& image) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool is_written =
      std::fwrite(image.data(), 1, image.size(), file) == image.size();
  return std::fclose(file) == 0 && is_written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "Usage: make_bench_scene WIDTH HEIGHT DIRECTORY" << std::endl;
    return 1;
  }
  const int32_t width = std::atoi(argv[1]);
  const int32_t height = std::atoi(argv[2]);
  const std::string directory = argv[3];
  const SyntheticScene scene = MakeSyntheticScene(width, height, 2026);
  if (!WriteSyntheticScene(scene, directory)) {
    std::cerr << "Cannot write the scene into " << directory << std::endl;
    return 1;
  }
  MetricValues non_occluded;
  MetricValues all;
  BadPixelMaps label_maps;
  SignedErrors signed_errors;
  EvaluateDisparity(ViewOf(scene.reconstruction), ViewOf(scene.ground_truth),
                    scene.mask.data(), MetricOptions(), &non_occluded, &all,
                    &label_maps, &signed_errors, nullptr, nullptr);
  const SceneMaps maps = MakeSceneMaps(scene.reconstruction, scene.ground_truth,
                                       scene.mask, &label_maps, &signed_errors);
  // The images of a run with "true", drawn in its order on one buffer.
  RgbImage image;
  int index = 0;
  for (const SceneImageEntry& entry : kSceneImages) {
    if (entry.group == SceneImageGroup::kReport) continue;
    DrawSceneImage(entry, maps, &image);
    if (!WriteRaw(BenchRawImagePath(directory, index++), image)) {
      std::cerr << "Cannot write the raw images into " << directory
                << std::endl;
      return 1;
    }
  }
  return 0;
}
