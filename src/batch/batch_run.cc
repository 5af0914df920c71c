#include "batch/batch_run.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <limits>
#include <map>
#include <mutex>

#include "batch/escaped_text.h"
#include "evaluation/error_order.h"
#include "evaluation/evaluation_totals.h"
#include "evaluation/thread_start.h"
#include "io/file_identity.h"
#include "io/output_path.h"
#include "io/pixel_allocator.h"
#include "io/png_color_reader.h"
#include "io/runtime_file.h"
#include "io/whole_file.h"
#include "io/whole_file_group.h"
#include "scene/mask_warnings.h"
#include "scene/scene_blocks.h"
#include "scene/scene_messages.h"
#include "scene/scene_run.h"
#include "visualization/comparison_image.h"
#include "visualization/thumbnail.h"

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

// A line for each mask of the scene without a pixel of 255, in the order
// the masks are read.
void AddMaskWarnings(const SceneRequest& request,
                     const SceneEvaluation& evaluation,
                     std::vector<std::string>* warnings) {
  const MaskMarks marks = FindMaskMarks(evaluation.mask);
  if (marks != MaskMarks::kSomePixel) {
    warnings->push_back(
        request.has_non_occluded_ground_truth
            ? "Warning: the non-occluded ground truth has no value at any "
              "pixel: " +
                  request.non_occluded_ground_truth_path
            : "Warning: " + MaskWarning(marks, request.mask_path));
  }
  for (size_t r = 0; r < request.regions.size(); ++r) {
    const std::string warning =
        RegionMaskWarning(FindMaskMarks(evaluation.region_masks[r]),
                          request.regions[r].name, request.regions[r].path);
    if (!warning.empty()) warnings->push_back("Warning: " + warning);
  }
}

// The line that names the blocks of a scene without a pixel, or "" when
// every block has one.
std::string EmptyBlocksWarning(const SceneRequest& request,
                               const std::vector<BlockCounts>& counts) {
  const std::vector<SceneBlockName> names = SceneBlockNames(request);
  std::vector<std::string> empty;
  for (size_t b = 0; b < counts.size() && b < names.size(); ++b) {
    if (counts[b].pixels == 0) empty.push_back(BlockDisplayName(names[b]));
  }
  if (empty.empty()) return "";
  std::string list = empty[0];
  for (size_t b = 1; b < empty.size(); ++b) list += ", " + empty[b];
  return empty.size() == 1
             ? "Warning: the block " + list +
                   " has no pixel and is left out of its weighted mean"
             : "Warning: the blocks " + list +
                   " have no pixel and are left out of their weighted means";
}

SceneRequest RequestOf(const BatchScene& scene, const BatchOptions& options) {
  SceneRequest request;
  request.reconstruction_path = scene.reconstruction_path;
  request.ground_truth_path = scene.ground_truth_path;
  request.mask_path = scene.mask_path;
  request.inputs = SceneInputs::kEveryFormat;
  request.has_non_occluded_ground_truth = HasNonOccludedGroundTruth(scene);
  request.arrays = &scene.arrays;
  request.non_occluded_ground_truth_path = scene.non_occluded_ground_truth_path;
  request.images = options.images;
  if (request.images.has_directory) {
    request.images.directory = SceneImageFolder(
        options.images.directory, scene, options.images.has_method_folders);
  }
  request.max_pixels = options.max_pixels;
  request.color_map = options.color_map;
  request.metrics = options.metrics;
  request.scales_reconstruction = options.scales_reconstruction;
  request.fills_holes = options.fills_holes;
  request.regions = scene.regions;
  request.disparity_bins = options.disparity_bins;
  request.has_ground_truth_invalid = options.has_ground_truth_invalid;
  request.ground_truth_invalid = options.ground_truth_invalid;
  // The scene folders are the tool's to make; a link planted among them
  // would send the images elsewhere.
  request.images.root = options.images.directory;
  request.keeps_marked_errors = options.keeps_marked_errors;
  return request;
}

// One image of a scene under way, which any worker may draw and write.
struct ImageTask {
  const SceneRequest* request = nullptr;
  const SceneImageList* images = nullptr;  // SceneImagesOf(*request)
  const SceneMaps* maps = nullptr;
  int index = 0;                    // in `images`
  int key = 0;                      // its files' in `group`
  WholeFileGroup* group = nullptr;  // of the task's entry
  size_t* images_left = nullptr;    // of the task's scene, under the lock
};

// What the workers share: which scene is next, and the images of the
// scenes under way that are not yet taken. A worker without a scene of its
// own takes these, so that the last scenes' images are written on every
// core.
struct WorkQueue {
  std::mutex mutex;
  std::condition_variable changed;
  size_t next_scene = 0;
  size_t scenes_under_way = 0;
  std::deque<ImageTask> images;
  std::atomic<bool> is_stopped{false};  // a thread could not be started
  bool is_declined = false;  // may_start_scene said no, under the lock
  // The run's pooled counts, or null, and each entry's method's index.
  PooledHistograms* pooled = nullptr;
  std::vector<size_t> methods;
  std::mutex pooled_mutex;
};

// Adds the errors of an evaluated entry to its method's pooled counts.
void AddToPool(const std::vector<ErrorHistogram>& blocks, size_t method,
               WorkQueue* queue) {
  std::lock_guard<std::mutex> lock(queue->pooled_mutex);
  std::vector<std::vector<uint64_t>>& pool =
      queue->pooled->upper_counts[method];
  pool.resize(blocks.size());
  for (size_t b = 0; b < blocks.size(); ++b) {
    pool[b].resize(ErrorOrder::kHalves, 0);
    const std::vector<uint32_t>& counts = blocks[b].upper_counts;
    for (size_t h = 0; h < counts.size(); ++h) pool[b][h] += counts[h];
  }
}

// Takes the next scene, if any is left and the run goes on: `starts` holds
// the first entry of each scene, then the end.
bool TakeScene(const std::vector<size_t>& starts, const BatchOptions& options,
               WorkQueue* queue, size_t* scene) {
  {
    std::lock_guard<std::mutex> lock(queue->mutex);
    if (queue->is_stopped || queue->is_declined ||
        queue->next_scene + 1 >= starts.size()) {
      return false;
    }
    *scene = queue->next_scene++;
    ++queue->scenes_under_way;
  }
  // Asked outside the lock, which the other threads' images need.
  if (!options.may_start_scene || options.may_start_scene(starts[*scene])) {
    return true;
  }
  std::lock_guard<std::mutex> lock(queue->mutex);
  queue->is_declined = true;
  if (--queue->scenes_under_way == 0) queue->changed.notify_all();
  return false;
}

void RunImageTask(const ImageTask& task, WorkQueue* queue, RgbImage* image) {
  std::vector<std::string> no_messages;  // the group has them
  WriteSceneImage(*task.request, *task.images, *task.maps, task.index, image,
                  &no_messages, task.group, task.key);
  std::lock_guard<std::mutex> lock(queue->mutex);
  if (--*task.images_left == 0) queue->changed.notify_all();
}

// Draws and writes the images of one scene into `group`, with the help of
// idle workers, and returns when all are done; the files of wanted image k
// have the keys of k (see WriteImageFiles).
void WriteImagesWithHelp(const SceneRequest& request,
                         const SceneImageList& images, const SceneMaps& maps,
                         const std::vector<int>& wanted, WholeFileGroup* group,
                         WorkQueue* queue, RgbImage* image) {
  size_t images_left = wanted.size();
  std::unique_lock<std::mutex> lock(queue->mutex);
  for (size_t k = 0; k < wanted.size(); ++k) {
    queue->images.push_back({&request, &images, &maps, wanted[k],
                             static_cast<int>(k), group, &images_left});
  }
  queue->changed.notify_all();
  while (images_left > 0) {
    const auto own = std::find_if(queue->images.begin(), queue->images.end(),
                                  [&](const ImageTask& task) {
                                    return task.images_left == &images_left;
                                  });
    if (own == queue->images.end()) {
      // The rest are being written by helpers.
      queue->changed.wait(lock);
      continue;
    }
    const ImageTask task = *own;
    queue->images.erase(own);
    lock.unlock();
    RunImageTask(task, queue, image);
    lock.lock();
  }
}

// Once no scene is left to take: writes the images of the scenes still
// under way until every one is finished.
void HelpUntilDone(WorkQueue* queue, RgbImage* image) {
  std::unique_lock<std::mutex> lock(queue->mutex);
  while (true) {
    if (queue->images.empty()) {
      if (queue->scenes_under_way == 0) return;
      queue->changed.wait(lock);
      continue;
    }
    const ImageTask task = queue->images.front();
    queue->images.pop_front();
    lock.unlock();
    RunImageTask(task, queue, image);
    lock.lock();
  }
}

// Removes what the scene's own folder (not a method's) may hold from an
// earlier run of the report: the comparison and the left image.
void RemoveOldSceneImages(const BatchScene& scene,
                          const BatchOptions& options) {
  if (!options.removes_old_images) return;
  std::vector<std::string> names =
      ImageFileNames(options.images, kComparisonFileName);
  for (const std::string& name :
       ImageFileNames(options.images, kLeftImageFileName)) {
    names.push_back(name);
  }
  RemoveFilesBelow(options.images.directory,
                   JoinOutputPath(options.images.directory, scene.name), names);
}

// A worker's buffers, kept from one scene to the next so that their
// memory is already in place: a buffer grows with the largest scene the
// worker has seen and is never given back before the run ends.
struct WorkerBuffers {
  SceneEvaluation evaluation;
  RgbImage image;
};

// The outcome of an entry up to its images: its run time, its inputs read
// and evaluated in `evaluation`, its numbers and warnings.
SceneOutcome EvaluateEntryInputs(const BatchScene& scene,
                                 const SceneRequest& request,
                                 SceneEvaluation* evaluation_buffers) {
  SceneOutcome outcome;
  if (!scene.failure.empty()) {
    outcome.messages.push_back(scene.failure);
    return outcome;
  }
  SceneEvaluation& evaluation = *evaluation_buffers;
  std::string message;
  if (scene.has_runtime_value) outcome.time = scene.runtime_value;
  if (!scene.runtime_path.empty() &&
      !ReadRuntimeFile(scene.runtime_path, &outcome.time, &message)) {
    outcome.messages.push_back(
        "Cannot read the run time file: " + scene.runtime_path +
        " (Error: " + message + ")");
    return outcome;
  }
  if (EvaluateSceneInputs(request, &evaluation, &message) !=
      SceneFailure::kNone) {
    outcome.messages.push_back(message);
    return outcome;
  }
  outcome.is_evaluated = true;
  outcome.blocks = evaluation.blocks;
  for (const ErrorHistogram& errors : evaluation.block_errors) {
    outcome.counts.push_back(errors.counts);
  }
  outcome.scale = evaluation.scale;
  outcome.density = evaluation.density;
  const double megapixels = static_cast<double>(evaluation.ground_truth.width) *
                            evaluation.ground_truth.height / 1e6;
  // A map without pixels has no megapixel to share the time out on; like
  // the errors of a block without a pixel, its time per megapixel is
  // infinite, and never the NaN of 0 / 0.
  outcome.time_per_mp = megapixels > 0
                            ? outcome.time / megapixels
                            : std::numeric_limits<double>::infinity();
  outcome.non_occluded_curve = ComputeErrorCurve(evaluation.non_occluded_errors,
                                                 request.metrics.thresholds);
  outcome.all_curve =
      ComputeErrorCurve(evaluation.all_errors, request.metrics.thresholds);
  outcome.width = evaluation.ground_truth.width;
  outcome.height = evaluation.ground_truth.height;
  AddMaskWarnings(request, evaluation, &outcome.warnings);
  const std::string empty_blocks = EmptyBlocksWarning(request, outcome.counts);
  if (!empty_blocks.empty()) outcome.warnings.push_back(empty_blocks);
  return outcome;
}

// `compared`, when not null, receives the labels of the comparison's
// threshold of an evaluated scene.
SceneOutcome RunScene(const BatchScene& scene, size_t entry,
                      const BatchOptions& options,
                      std::vector<PixelLabel>* compared, WorkerBuffers* buffers,
                      WorkQueue* queue) {
  const SceneRequest request = RequestOf(scene, options);
  SceneEvaluation& evaluation = buffers->evaluation;
  SceneOutcome outcome = EvaluateEntryInputs(scene, request, &evaluation);
  if (!outcome.is_evaluated) return outcome;
  if (queue->pooled && scene.weight > 0) {
    AddToPool(evaluation.block_errors, queue->methods[entry], queue);
  }
  std::string message;
  if (!request.images.has_directory) return outcome;
  // Images that cannot be written are reported; the numbers stand. A link
  // planted at the scene's folder above a method's folder would lead the
  // method's images elsewhere.
  const bool is_under_link =
      options.images.has_method_folders &&
      IsLink(JoinOutputPath(options.images.directory, scene.name));
  if (is_under_link ||
      CreateVisualizationDirectory(request, &message) != SceneFailure::kNone) {
    outcome.messages.push_back(
        DirectoryFailureMessage(request.images.directory));
    return outcome;
  }
  const SceneImageList images = SceneImagesOf(request);
  const std::vector<int> wanted = WantedSceneImages(request);
  if (options.removes_old_images) {
    RemoveFilesBelow(options.images.directory, request.images.directory,
                     SceneImageFileNames(request.images, images));
  }
  SceneMaps maps = SceneMapsOf(evaluation);
  maps.max_disparity = request.metrics.max_disparity;
  maps.color_map = request.color_map;
  outcome.lowest_truth = maps.lowest;
  outcome.highest_truth = maps.highest;
  // The images take their names together once all are written, so that a
  // worker waits for the disk once per entry, not once per file.
  WholeFileGroup group;
  OpenWholeFileGroup(options.images.directory, request.images.directory,
                     &group);
  WriteImagesWithHelp(request, images, maps, wanted, &group, queue,
                      &buffers->image);
  std::vector<std::string> failed;
  CommitWholeFileGroup(&group, &failed);
  for (const std::string& path : failed) {
    outcome.messages.push_back(ImageWriteFailureMessage(path));
  }
  const size_t threshold =
      static_cast<size_t>(ComparisonThreshold(options.metrics.thresholds));
  if (compared && threshold < evaluation.label_maps.size() &&
      !evaluation.label_maps[threshold].empty()) {
    *compared = std::move(evaluation.label_maps[threshold]);
  }
  return outcome;
}

// Evaluates the entries [first, end) of one scene; with two methods and the
// comparison asked for, draws where their bad pixels differ.
void RunSceneMethods(const std::vector<BatchScene>& scenes, size_t first,
                     size_t end, const BatchOptions& options,
                     WorkerBuffers* buffers, WorkQueue* queue,
                     std::vector<SceneOutcome>* outcomes) {
  RemoveOldSceneImages(scenes[first], options);
  const bool compares =
      options.images.has_comparison_images && end - first == 2;
  std::vector<PixelLabel> labels[2];
  for (size_t i = first; i < end; ++i) {
    (*outcomes)[i] =
        RunScene(scenes[i], i, options, compares ? &labels[i - first] : nullptr,
                 buffers, queue);
  }
  if (!compares || labels[0].empty() || labels[1].empty() ||
      labels[0].size() != labels[1].size()) {
    return;
  }
  SceneOutcome& outcome = (*outcomes)[first];
  RgbImage& image = buffers->image;
  DrawComparisonImage(labels[0], labels[1], &image);
  const std::string path = JoinOutputPath(
      JoinOutputPath(options.images.directory, scenes[first].name),
      kComparisonFileName);
  const LabelPalette palette = {kComparisonColors, kComparisonClassCount};
  outcome.has_comparison_image = WriteImageFiles(
      path, outcome.width, outcome.height, image, options.images.has_thumbnails,
      ThumbnailKind::kWorstLabel, palette, options.images.directory,
      options.images.compression, &outcome.messages);
}

// Copies the left image of the scene whose entries are [first, end) into
// its folder. An image that cannot be read is a warning about the scene;
// one that cannot be written is a message, as any image of a scene is.
void CopyLeftImage(const std::vector<BatchScene>& scenes, size_t first,
                   size_t end, const BatchOptions& options,
                   std::vector<SceneOutcome>* outcomes) {
  const BatchScene& scene = scenes[first];
  bool is_any_evaluated = false;
  for (size_t i = first; i < end; ++i) {
    is_any_evaluated = is_any_evaluated || (*outcomes)[i].is_evaluated;
  }
  if (!options.images.has_left_images || scene.image_path.empty() ||
      !is_any_evaluated) {
    return;
  }
  SceneOutcome& outcome = (*outcomes)[first];
  ColorImage image;
  std::string reason;
  if (!ReadPngColorImage(scene.image_path, options.max_pixels, &image,
                         &reason)) {
    outcome.scene_warnings.push_back("Warning: the image cannot be read: " +
                                     scene.image_path + " (" + reason + ")");
    return;
  }
  const std::string path = JoinOutputPath(
      JoinOutputPath(options.images.directory, scene.name), kLeftImageFileName);
  const LabelPalette no_labels = {nullptr, 0};
  outcome.has_left_image = WriteImageFiles(
      path, image.width, image.height, image.pixels,
      options.images.has_thumbnails, ThumbnailKind::kMeanColor, no_labels,
      options.images.directory, options.images.compression, &outcome.messages);
  outcome.left_image_width = image.width;
  outcome.left_image_height = image.height;
}

}  // namespace

std::vector<size_t> MethodIndices(const std::vector<BatchScene>& scenes) {
  std::map<std::string, size_t> index_of;
  std::vector<size_t> indices;
  for (const BatchScene& scene : scenes) {
    indices.push_back(
        index_of.insert({scene.method, index_of.size()}).first->second);
  }
  return indices;
}

ImageOutputs BatchImageOutputs() { return ImageOutputs(); }

SceneOutcome EvaluateBatchEntry(const BatchScene& scene,
                                const BatchOptions& options,
                                SceneEvaluation* evaluation) {
  SceneRequest request = RequestOf(scene, options);
  request.images.has_directory = false;
  return EvaluateEntryInputs(scene, request, evaluation);
}

SceneRequest SceneRequestOf(const BatchScene& scene,
                            const BatchOptions& options) {
  return RequestOf(scene, options);
}

RunLayout LayoutOfRun(const std::vector<BatchScene>& scenes,
                      const BatchOptions& options) {
  const BatchScene first = scenes.empty() ? BatchScene() : scenes.front();
  return LayoutOf(RequestOf(first, options), HasRuntime(first));
}

std::string WholeNumberRule(const std::string& name, int64_t highest) {
  return name + " takes a whole number from 1 to " + std::to_string(highest);
}

std::string SceneImageFolder(const std::string& directory,
                             const BatchScene& scene, bool has_method_folders) {
  const std::string folder = JoinOutputPath(directory, scene.name);
  return has_method_folders ? JoinOutputPath(folder, scene.method) : folder;
}

bool RunScenes(const std::vector<BatchScene>& scenes,
               const BatchOptions& options, std::vector<SceneOutcome>* outcomes,
               PooledHistograms* pooled) {
  outcomes->assign(scenes.size(), SceneOutcome());
  // Each worker keeps its errors' room too, at its largest scene's size.
  ErrorBuffersAreKept() = true;
  // The units of work: the first entry of each scene, and the end.
  std::vector<size_t> starts;
  for (size_t i = 0; i < scenes.size(); ++i) {
    if (i == 0 || scenes[i].name != scenes[i - 1].name) starts.push_back(i);
  }
  starts.push_back(scenes.size());
  const size_t units = starts.size() - 1;
  ProgressLine progress(options.shows_progress, units);
  // Each worker takes the next scene until none is left, or until a thread
  // could not be started; each outcome has its own slot, so no two workers
  // write the same memory.
  WorkQueue queue;
  std::atomic<bool>& is_stopped = queue.is_stopped;
  if (pooled) {
    queue.pooled = pooled;
    queue.methods = MethodIndices(scenes);
    const size_t method_count =
        queue.methods.empty()
            ? 0
            : *std::max_element(queue.methods.begin(), queue.methods.end()) + 1;
    pooled->upper_counts.assign(method_count, {});
  }
  auto work = [&] {
    WorkerBuffers buffers;
    for (size_t u = 0; TakeScene(starts, options, &queue, &u);) {
      progress.Started(scenes[starts[u]].name);
      RunSceneMethods(scenes, starts[u], starts[u + 1], options, &buffers,
                      &queue, outcomes);
      CopyLeftImage(scenes, starts[u], starts[u + 1], options, outcomes);
      progress.Finished();
      std::lock_guard<std::mutex> lock(queue.mutex);
      if (--queue.scenes_under_way == 0) queue.changed.notify_all();
    }
    // The maps' memory goes back now, while the others still work: held
    // until the last scene ends, every worker's pages were freed at once,
    // one worker's after another's (about 10 ms at 15 jobs).
    buffers.evaluation = SceneEvaluation();
    HelpUntilDone(&queue, &buffers.image);
  };
  const size_t threads =
      std::min(static_cast<size_t>(std::max(1, options.jobs)), units);
  std::vector<pthread_t> helpers;
  if (threads > 1 && !StartThreads(threads - 1, &work, &helpers)) {
    is_stopped = true;
  }
  work();
  JoinThreads(helpers);
  progress.Clear();
  return !is_stopped;
}
