#include "batch/batch_run.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "batch/escaped_text.h"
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
    current_ = EscapeControlCharacters(scene);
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

bool HasNonOccludedPixel(const GrayImage& mask) {
  return std::memchr(mask.data(), 255, mask.size()) != nullptr;
}

SceneRequest RequestOf(const BatchScene& scene, const BatchOptions& options) {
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
  request.create_training_visualizations =
      options.create_training_visualizations;
  request.has_ground_truth_image = options.has_ground_truth_images;
  request.max_pixels = options.max_pixels;
  // The scene folders are the tool's to make; a link planted among them
  // would send the images elsewhere.
  request.folder_link = FolderLink::kRefuse;
  return request;
}

SceneOutcome RunScene(const BatchScene& scene, const BatchOptions& options) {
  SceneOutcome outcome;
  if (!scene.failure.empty()) {
    outcome.messages.push_back(scene.failure);
    return outcome;
  }
  const SceneRequest request = RequestOf(scene, options);
  SceneEvaluation evaluation;
  std::string message;
  if (EvaluateSceneInputs(request, &evaluation, &message) !=
      SceneFailure::kNone) {
    outcome.messages.push_back(message);
    return outcome;
  }
  outcome.is_evaluated = true;
  outcome.non_occluded = evaluation.non_occluded;
  outcome.all = evaluation.all;
  if (!HasNonOccludedPixel(evaluation.mask)) {
    outcome.warnings.push_back(
        request.has_non_occluded_ground_truth
            ? "Warning: the non-occluded ground truth has no value at any "
              "pixel: " +
                  scene.non_occluded_ground_truth_path
            : "Warning: the mask marks no pixel non-occluded (255): " +
                  scene.mask_path);
  }
  if (!request.has_visualization_directory) return outcome;
  // Images that cannot be written are reported; the numbers stand.
  if (CreateVisualizationDirectory(request, &message) != SceneFailure::kNone) {
    outcome.messages.push_back(message);
    return outcome;
  }
  WriteSceneImages(request, evaluation, &outcome.messages,
                   &outcome.lowest_truth, &outcome.highest_truth);
  return outcome;
}

// Runs the work of one thread; `work` is the closure RunScenes made.
template <typename Work>
void* RunWork(void* work) {
  (*static_cast<Work*>(work))();
  return nullptr;
}

}  // namespace

bool RunScenes(const std::vector<BatchScene>& scenes,
               const BatchOptions& options,
               std::vector<SceneOutcome>* outcomes) {
  outcomes->assign(scenes.size(), SceneOutcome());
  ProgressLine progress(options.shows_progress, scenes.size());
  // Each worker takes the next scene until none is left, or until a thread
  // could not be started; each outcome has its own slot, so no two workers
  // write the same memory.
  std::atomic<size_t> next{0};
  std::atomic<bool> is_stopped{false};
  auto work = [&] {
    for (size_t i = next++; i < scenes.size() && !is_stopped; i = next++) {
      progress.Started(scenes[i].name);
      (*outcomes)[i] = RunScene(scenes[i], options);
      progress.Finished();
    }
  };
  // pthread_create says when it fails, where std::thread would throw.
  const size_t threads =
      std::min(static_cast<size_t>(std::max(1, options.jobs)), scenes.size());
  std::vector<pthread_t> helpers;
  for (size_t t = 1; t < threads && !is_stopped; ++t) {
    pthread_t helper;
    if (pthread_create(&helper, nullptr, RunWork<decltype(work)>, &work) == 0) {
      helpers.push_back(helper);
    } else {
      is_stopped = true;
    }
  }
  work();
  for (pthread_t helper : helpers) pthread_join(helper, nullptr);
  progress.Clear();
  return !is_stopped;
}
