// Writes a large synthetic scene for the benchmarks (see
// tools/synthetic_scene.h), and the seven images that a run with "true"
// draws of it as raw RGB files, which the encode floor encodes.
//
// Usage: make_bench_scene WIDTH HEIGHT DIRECTORY

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/visualization_run.h"
#include "bench/bench_scene.h"
#include "evaluation/disparity_evaluation.h"
#include "tools/synthetic_scene.h"
#include "visualization/bad_pixel_images.h"
#include "visualization/error_images.h"
#include "visualization/reconstruction_image.h"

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
  EvaluationResult non_occluded;
  EvaluationResult all;
  BadPixelMaps label_maps;
  SignedErrors signed_errors;
  EvaluateDisparity(width, height, scene.reconstruction, scene.ground_truth,
                    scene.mask, &non_occluded, &all, &label_maps,
                    &signed_errors);
  float lowest;
  float highest;
  FindFiniteRange(scene.ground_truth, &lowest, &highest);
  RgbImage images[kBenchImageCount];
  ColorizeDisparities(scene.reconstruction, lowest, highest, &images[0]);
  for (int t = 0; t < kThresholdCount; ++t) {
    images[1 + t].assign(3 * scene.mask.size(), 0);
    PaintLabels(label_maps[t], &images[1 + t]);
  }
  DrawErrorImages(signed_errors, scene.mask, &images[5], &images[6]);
  for (int i = 0; i < kBenchImageCount; ++i) {
    if (!WriteRaw(BenchRawImagePath(directory, i), images[i])) {
      std::cerr << "Cannot write the raw images into " << directory
                << std::endl;
      return 1;
    }
  }
  return 0;
}
