// Google Benchmark cases for each stage of a run, on a scene that
// make_bench_scene wrote: the map and mask reads, the evaluation with and
// without per-pixel outputs, the three image builders, and one PNG write.
//
// The scene directory comes from the environment variable BENCH_SCENE.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

#include "evaluation/disparity_evaluation.h"
#include "evaluation/threaded_evaluation.h"
#include "io/pfm_reader.h"
#include "io/png_reader.h"
#include "io/png_writer.h"
#include "scene/scene_run.h"
#include "visualization/finite_range.h"
#include "visualization/scene_images.h"

namespace {

struct LoadedScene {
  std::string directory;
  SceneEvaluation evaluation;
  SceneMaps maps;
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
    request.images.has_directory = true;
    request.images.directory = loaded->directory;
    request.images.has_training_images = true;
    std::string message;
    if (EvaluateScene(request, &loaded->evaluation, &message) !=
        SceneFailure::kNone) {
      std::cerr << message << "; set BENCH_SCENE" << std::endl;
      std::exit(1);
    }
    loaded->maps = SceneMapsOf(loaded->evaluation);
    return loaded;
  }();
  return *scene;
}

void SetPixels(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() *
                          Loaded().evaluation.ground_truth.pixels.size());
}

// Each benchmark loads the scene before its first timed iteration, so the
// one-time load is never counted as a stage.
void BM_ReadReconstructionPfm(benchmark::State& state) {
  const std::string path = Loaded().directory + "/reconstruction.pfm";
  FloatImage image;
  std::string error;
  for (auto _ : state) ReadPfmImage(path, &image, &error);
  SetPixels(state);
}
BENCHMARK(BM_ReadReconstructionPfm)->Unit(benchmark::kMillisecond);

void BM_ReadGroundTruthPfm(benchmark::State& state) {
  const std::string path = Loaded().directory + "/ground_truth.pfm";
  FloatImage image;
  std::string error;
  for (auto _ : state) ReadPfmImage(path, &image, &error);
  SetPixels(state);
}
BENCHMARK(BM_ReadGroundTruthPfm)->Unit(benchmark::kMillisecond);

void BM_ReadMaskPng(benchmark::State& state) {
  const std::string path = Loaded().directory + "/mask.png";
  const FloatImage& ground_truth = Loaded().evaluation.ground_truth;
  GrayImage mask;
  for (auto _ : state) {
    ReadPngGrayImage(path, ground_truth.width, ground_truth.height, &mask);
  }
  SetPixels(state);
}
BENCHMARK(BM_ReadMaskPng)->Unit(benchmark::kMillisecond);

void BM_EvaluateMetricsOnly(benchmark::State& state) {
  const SceneEvaluation& scene = Loaded().evaluation;
  const MetricOptions defaults;
  MetricValues non_occluded;
  MetricValues all;
  for (auto _ : state) {
    EvaluateDisparity(ViewOf(scene.reconstruction), ViewOf(scene.ground_truth),
                      scene.mask.data(), defaults, &non_occluded, &all, nullptr,
                      nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(all);
  }
  SetPixels(state);
}
BENCHMARK(BM_EvaluateMetricsOnly)->Unit(benchmark::kMillisecond);

// The same, split over the argument's number of threads (1: the one
// fused pass of a metrics run).
void BM_EvaluateMetricsOnThreads(benchmark::State& state) {
  const SceneEvaluation& scene = Loaded().evaluation;
  const MetricOptions defaults;
  MetricValues non_occluded;
  MetricValues all;
  for (auto _ : state) {
    EvaluateDisparityOnThreads(ViewOf(scene.reconstruction),
                               ViewOf(scene.ground_truth), scene.mask.data(),
                               defaults, static_cast<int>(state.range(0)),
                               &non_occluded, &all, nullptr, nullptr);
    benchmark::DoNotOptimize(all);
  }
  SetPixels(state);
}
BENCHMARK(BM_EvaluateMetricsOnThreads)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The evaluation of a metrics run: one thread, the errors kept in a copy of
// the reconstruction (made outside the timing), as the run keeps them in
// the reconstruction it needs no more.
void BM_EvaluateMetricsInPlace(benchmark::State& state) {
  const SceneEvaluation& scene = Loaded().evaluation;
  FloatPixels scratch = scene.reconstruction.pixels;
  const MetricOptions defaults;
  MetricValues non_occluded;
  MetricValues all;
  ErrorHistogram non_occluded_errors;
  ErrorHistogram all_errors;
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(scene.reconstruction.pixels.begin(),
              scene.reconstruction.pixels.end(), scratch.begin());
    state.ResumeTiming();
    EvaluateDisparityOnThreads(
        {scene.reconstruction.width, scene.reconstruction.height,
         scratch.data()},
        ViewOf(scene.ground_truth), scene.mask.data(), defaults, 1,
        &non_occluded, &all, &non_occluded_errors, &all_errors, scratch.data());
    benchmark::DoNotOptimize(all);
  }
  SetPixels(state);
}
BENCHMARK(BM_EvaluateMetricsInPlace)->Unit(benchmark::kMillisecond);

void BM_EvaluateWithPerPixelOutputs(benchmark::State& state) {
  const SceneEvaluation& scene = Loaded().evaluation;
  const MetricOptions defaults;
  MetricValues non_occluded;
  MetricValues all;
  BadPixelMaps label_maps;
  SignedErrors signed_errors;
  for (auto _ : state) {
    EvaluateDisparity(ViewOf(scene.reconstruction), ViewOf(scene.ground_truth),
                      scene.mask.data(), defaults, &non_occluded, &all,
                      &label_maps, &signed_errors, nullptr, nullptr);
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

// Draws one image of the table, the argument being its index; the bad-pixel
// images draw on a buffer that already holds the image before them, as a
// run draws them.
void BM_DrawImage(benchmark::State& state) {
  const SceneImageEntry& entry = kSceneImages[state.range(0)];
  state.SetLabel(entry.file_name);
  RgbImage image;
  DrawSceneImage(entry, Loaded().maps, &image);
  for (auto _ : state) {
    DrawSceneImage(entry, Loaded().maps, &image);
    benchmark::DoNotOptimize(image.data());
  }
  SetPixels(state);
}
BENCHMARK(BM_DrawImage)
    ->DenseRange(0, kSceneImageCount - 1)
    ->Unit(benchmark::kMillisecond);

void BM_WriteReconstructionPng(benchmark::State& state) {
  RgbImage image;
  DrawSceneImage(SceneImageOf(SceneImage::kReconstruction), Loaded().maps,
                 &image);
  const FloatImage& ground_truth = Loaded().evaluation.ground_truth;
  const std::string path = Loaded().directory + "/benchmark-output.png";
  for (auto _ : state) {
    WritePngImage(path, ground_truth.width, ground_truth.height, true, image);
  }
  std::remove(path.c_str());
  SetPixels(state);
}
BENCHMARK(BM_WriteReconstructionPng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
