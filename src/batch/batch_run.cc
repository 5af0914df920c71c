#include "batch/batch_run.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "io/output_path.h"
#include "scene/scene_run.h"

namespace {

// The progress line: scenes done of all, the scene last started, and the
// time since the start. Drawn by whichever worker changes it.
class ProgressLine {
 public:
  ProgressLine(bool is_shown, size_t total)
      : is_shown_(is_shown),
        total_(total),
        start_(std::chrono::steady_clock::now()) {}

  void Started(const std::string& scene) {
    std::lock_guard<std::mutex> lock(mutex_);
    current_ = scene;
    Draw();
  }

  void Finished() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    Draw();
  }

  void Clear() {
    if (!is_shown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  }

 private:
  void Draw() {
    if (!is_shown_) return;
    const std::chrono::duration<double> elapsed =
        std::chrono::steady_clock::now() - start_;
    std::fprintf(stderr, "\r\033[K[%zu/%zu] %s  %.1f s", done_, total_,
                 current_.c_str(), elapsed.count());
    std::fflush(stderr);
  }

  const bool is_shown_;
  const size_t total_;
  const std::chrono::steady_clock::time_point start_;
  std::mutex mutex_;
  size_t done_ = 0;
  std::string current_;
};

SceneOutcome RunScene(const BatchScene& scene, const BatchOptions& options) {
  SceneRequest request;
  request.reconstruction_path = scene.reconstruction_path;
  request.ground_truth_path = scene.ground_truth_path;
  request.mask_path = scene.mask_path;
  request.inputs = SceneInputs::kEveryFormat;
  request.has_non_occluded_ground_truth =
      !scene.non_occluded_ground_truth_path.empty();
  request.non_occluded_ground_truth_path = scene.non_occluded_ground_truth_path;
  request.has_visualization_directory =
      !options.visualization_directory.empty();
  if (request.has_visualization_directory) {
    request.visualization_directory =
        JoinOutputPath(options.visualization_directory, scene.name);
  }
  request.create_training_visualizations = options.is_training;
  request.has_ground_truth_image = options.has_ground_truth_images;

  SceneOutcome outcome;
  SceneEvaluation evaluation;
  std::string message;
  if (EvaluateScene(request, &evaluation, &message) != SceneFailure::kNone) {
    outcome.messages.push_back(message);
    return outcome;
  }
  outcome.is_evaluated = true;
  outcome.non_occluded = evaluation.non_occluded;
  outcome.all = evaluation.all;
  WriteSceneImages(request, evaluation, &outcome.messages,
                   &outcome.lowest_truth, &outcome.highest_truth);
  return outcome;
}

}  // namespace

void RunScenes(const std::vector<BatchScene>& scenes,
               const BatchOptions& options,
               std::vector<SceneOutcome>* outcomes) {
  outcomes->assign(scenes.size(), SceneOutcome());
  ProgressLine progress(options.shows_progress, scenes.size());
  // Each worker takes the next scene until none is left; each outcome has
  // its own slot, so no two workers write the same memory.
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < scenes.size(); i = next++) {
      progress.Started(scenes[i].name);
      (*outcomes)[i] = RunScene(scenes[i], options);
      progress.Finished();
    }
  };
  std::vector<std::thread> workers;
  const int helpers = std::max(1, options.jobs) - 1;
  for (int w = 0; w < helpers; ++w) workers.emplace_back(work);
  work();
  for (std::thread& worker : workers) worker.join();
  progress.Clear();
}
