// Google Benchmark cases for each stage of a run, on a scene that
// make_bench_scene wrote: the map and mask reads, the evaluation with and
// without per-pixel outputs, the three image builders, and one PNG write.
//
// The scene directory comes from the environment variable BENCH_SCENE.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "app/scene_run.h"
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
  SceneEvaluation evaluation;
  float lowest = 0;
  float highest = 0;
};

// The scene read and evaluated once, as a run with "true" does it.
const LoadedScene& Loaded() {
  static const LoadedScene* scene = [] {
    auto* loaded = new LoadedScene;
    const char* directory = std::getenv("BENCH_SCENE");
    loaded->directory = directory ? directory : "build/bench/scenes/3000x2000";
    SceneRequest request;
    request.reconstruction_path = loaded->directory + "/reconstruction.pfm";
    request.ground_truth_path = loaded->directory + "/ground_truth.pfm";
    request.mask_path = loaded->directory + "/mask.png";
    request.has_visualization_directory = true;
    request.visualization_directory = loaded->directory;
    request.create_training_visualizations = true;
    int exit_status = 0;
    std::string message;
    if (!EvaluateScene(request, &loaded->evaluation, &exit_status, &message)) {
      std::cerr << message << "; set BENCH_SCENE" << std::endl;
      std::exit(1);
    }
    FindFiniteRange(loaded->evaluation.ground_truth.pixels, &loaded->lowest,
                    &loaded->highest);
    return loaded;
  }();
  return *scene;
}

void SetPixels(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() *
                          Loaded().evaluation.ground_truth.pixels.size());
}

void BM_ReadReconstructionPfm(benchmark::State& state) {
  FloatImage image;
  std::string error;
  for (auto _ : state) {
    ReadPfmImage(Loaded().directory + "/reconstruction.pfm", &image.width,
                 &image.height, &image.pixels, &error);
  }
  SetPixels(state);
}
BENCHMARK(BM_ReadReconstructionPfm)->Unit(benchmark::kMillisecond);

void BM_ReadGroundTruthPfm(benchmark::State& state) {
  FloatImage image;
  std::string error;
  for (auto _ : state) {
    ReadPfmImage(Loaded().directory + "/ground_truth.pfm", &image.width,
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
    ReadPngGrayImage(Loaded().directory + "/mask.png",
                     Loaded().evaluation.ground_truth.width,
                     Loaded().evaluation.ground_truth.height, &width, &height,
                     &mask);
  }
  SetPixels(state);
}
BENCHMARK(BM_ReadMaskPng)->Unit(benchmark::kMillisecond);

void BM_EvaluateMetricsOnly(benchmark::State& state) {
  const SceneEvaluation& scene = Loaded().evaluation;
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
  const SceneEvaluation& scene = Loaded().evaluation;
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
    FindFiniteRange(Loaded().evaluation.ground_truth.pixels, &lowest, &highest);
    benchmark::DoNotOptimize(lowest);
  }
  SetPixels(state);
}
BENCHMARK(BM_FindFiniteRange)->Unit(benchmark::kMillisecond);

void BM_BuildReconstructionImage(benchmark::State& state) {
  RgbImage image;
  for (auto _ : state) {
    ColorizeDisparities(Loaded().evaluation.reconstruction.pixels,
                        Loaded().lowest, Loaded().highest, &image);
    benchmark::DoNotOptimize(image.data());
  }
  SetPixels(state);
}
BENCHMARK(BM_BuildReconstructionImage)->Unit(benchmark::kMillisecond);

void BM_BuildBadPixelImages(benchmark::State& state) {
  RgbImage image(3 * Loaded().evaluation.mask.size(), 0);
  for (auto _ : state) {
    for (const std::vector<PixelLabel>& map : Loaded().evaluation.label_maps) {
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
    DrawErrorImages(Loaded().evaluation.signed_errors, Loaded().evaluation.mask,
                    &magnitude, &signed_image);
    benchmark::DoNotOptimize(magnitude.data());
  }
  SetPixels(state);
}
BENCHMARK(BM_BuildErrorImages)->Unit(benchmark::kMillisecond);

void BM_WriteReconstructionPng(benchmark::State& state) {
  RgbImage image;
  ColorizeDisparities(Loaded().evaluation.reconstruction.pixels,
                      Loaded().lowest, Loaded().highest, &image);
  const std::string path = Loaded().directory + "/benchmark-output.png";
  for (auto _ : state) {
    WritePngImage(path, Loaded().evaluation.ground_truth.width,
                  Loaded().evaluation.ground_truth.height, true, image);
  }
  std::remove(path.c_str());
  SetPixels(state);
}
BENCHMARK(BM_WriteReconstructionPng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
