// Google Benchmark cases for each stage of a run, on a scene that
// make_bench_scene wrote: the map and mask reads, the evaluation with and
// without per-pixel outputs, the three image builders, and one PNG write.
//
// The scene directory comes from the environment variable BENCH_SCENE.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "app/visualization_run.h"
#include "evaluation/disparity_evaluation.h"
#include "io/pfm_reader.h"
#include "io/png_reader.h"
#include "io/png_writer.h"
#include "visualization/bad_pixel_images.h"
#include "visualization/error_images.h"
#include "visualization/reconstruction_image.h"

namespace {

struct LoadedScene {
  std::string directory;
  FloatImage reconstruction;
  FloatImage ground_truth;
  GrayImage mask;
  BadPixelMaps label_maps;
  SignedErrors signed_errors;
  float lowest = 0;
  float highest = 0;
};

const LoadedScene& Scene() {
  static const LoadedScene* scene = [] {
    auto* loaded = new LoadedScene;
    const char* directory = std::getenv("BENCH_SCENE");
    loaded->directory = directory ? directory : "build/bench/scenes/3000x2000";
    std::string error;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!ReadPfmImage(loaded->directory + "/reconstruction.pfm",
                      &loaded->reconstruction.width,
                      &loaded->reconstruction.height,
                      &loaded->reconstruction.pixels, &error) ||
        !ReadPfmImage(loaded->directory + "/ground_truth.pfm",
                      &loaded->ground_truth.width, &loaded->ground_truth.height,
                      &loaded->ground_truth.pixels, &error) ||
        !ReadPngGrayImage(
            loaded->directory + "/mask.png", loaded->ground_truth.width,
            loaded->ground_truth.height, &width, &height, &loaded->mask)) {
      std::cerr << "Cannot read the scene in " << loaded->directory
                << "; set BENCH_SCENE" << std::endl;
      std::exit(1);
    }
    EvaluationResult non_occluded;
    EvaluationResult all;
    EvaluateDisparity(loaded->ground_truth.width, loaded->ground_truth.height,
                      loaded->reconstruction.pixels,
                      loaded->ground_truth.pixels, loaded->mask, &non_occluded,
                      &all, &loaded->label_maps, &loaded->signed_errors);
    FindFiniteRange(loaded->ground_truth.pixels, &loaded->lowest,
                    &loaded->highest);
    return loaded;
  }();
  return *scene;
}

void SetPixels(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() *
                          Scene().ground_truth.pixels.size());
}

void BM_ReadReconstructionPfm(benchmark::State& state) {
  FloatImage image;
  std::string error;
  for (auto _ : state) {
    ReadPfmImage(Scene().directory + "/reconstruction.pfm", &image.width,
                 &image.height, &image.pixels, &error);
  }
  SetPixels(state);
}
BENCHMARK(BM_ReadReconstructionPfm)->Unit(benchmark::kMillisecond);

void BM_ReadGroundTruthPfm(benchmark::State& state) {
  FloatImage image;
  std::string error;
  for (auto _ : state) {
    ReadPfmImage(Scene().directory + "/ground_truth.pfm", &image.width,
                 &image.height, &image.pixels, &error);
  }
  SetPixels(state);
}
BENCHMARK(BM_ReadGroundTruthPfm)->Unit(benchmark::kMillisecond);

void BM_ReadMaskPng(benchmark::State& state) {
  GrayImage mask;
  uint32_t width = 0;
  uint32_t height = 0;
  for (auto _ : state) {
    ReadPngGrayImage(Scene().directory + "/mask.png",
                     Scene().ground_truth.width, Scene().ground_truth.height,
                     &width, &height, &mask);
  }
  SetPixels(state);
}
BENCHMARK(BM_ReadMaskPng)->Unit(benchmark::kMillisecond);

void BM_EvaluateMetricsOnly(benchmark::State& state) {
  const LoadedScene& scene = Scene();
  EvaluationResult non_occluded;
  EvaluationResult all;
  for (auto _ : state) {
    EvaluateDisparity(scene.ground_truth.width, scene.ground_truth.height,
                      scene.reconstruction.pixels, scene.ground_truth.pixels,
                      scene.mask, &non_occluded, &all, nullptr, nullptr);
    benchmark::DoNotOptimize(all);
  }
  SetPixels(state);
}
BENCHMARK(BM_EvaluateMetricsOnly)->Unit(benchmark::kMillisecond);

void BM_EvaluateWithPerPixelOutputs(benchmark::State& state) {
  const LoadedScene& scene = Scene();
  EvaluationResult non_occluded;
  EvaluationResult all;
  BadPixelMaps label_maps;
  SignedErrors signed_errors;
  for (auto _ : state) {
    EvaluateDisparity(scene.ground_truth.width, scene.ground_truth.height,
                      scene.reconstruction.pixels, scene.ground_truth.pixels,
                      scene.mask, &non_occluded, &all, &label_maps,
                      &signed_errors);
    benchmark::DoNotOptimize(all);
  }
  SetPixels(state);
}
BENCHMARK(BM_EvaluateWithPerPixelOutputs)->Unit(benchmark::kMillisecond);

void BM_FindFiniteRange(benchmark::State& state) {
  float lowest;
  float highest;
  for (auto _ : state) {
    FindFiniteRange(Scene().ground_truth.pixels, &lowest, &highest);
    benchmark::DoNotOptimize(lowest);
  }
  SetPixels(state);
}
BENCHMARK(BM_FindFiniteRange)->Unit(benchmark::kMillisecond);

void BM_BuildReconstructionImage(benchmark::State& state) {
  RgbImage image;
  for (auto _ : state) {
    ColorizeDisparities(Scene().reconstruction.pixels, Scene().lowest,
                        Scene().highest, &image);
    benchmark::DoNotOptimize(image.data());
  }
  SetPixels(state);
}
BENCHMARK(BM_BuildReconstructionImage)->Unit(benchmark::kMillisecond);

void BM_BuildBadPixelImages(benchmark::State& state) {
  RgbImage image(3 * Scene().mask.size(), 0);
  for (auto _ : state) {
    for (const std::vector<PixelLabel>& map : Scene().label_maps) {
      PaintLabels(map, &image);
    }
    benchmark::DoNotOptimize(image.data());
  }
  SetPixels(state);
}
BENCHMARK(BM_BuildBadPixelImages)->Unit(benchmark::kMillisecond);

void BM_BuildErrorImages(benchmark::State& state) {
  RgbImage magnitude;
  RgbImage signed_image;
  for (auto _ : state) {
    DrawErrorImages(Scene().signed_errors, Scene().mask, &magnitude,
                    &signed_image);
    benchmark::DoNotOptimize(magnitude.data());
  }
  SetPixels(state);
}
BENCHMARK(BM_BuildErrorImages)->Unit(benchmark::kMillisecond);

void BM_WriteReconstructionPng(benchmark::State& state) {
  RgbImage image;
  ColorizeDisparities(Scene().reconstruction.pixels, Scene().lowest,
                      Scene().highest, &image);
  const std::string path = Scene().directory + "/benchmark-output.png";
  for (auto _ : state) {
    WritePngImage(path, Scene().ground_truth.width, Scene().ground_truth.height,
                  true, image);
  }
  std::remove(path.c_str());
  SetPixels(state);
}
BENCHMARK(BM_WriteReconstructionPng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
