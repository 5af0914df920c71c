#ifndef BATCH_BATCH_RUN_H_
#define BATCH_BATCH_RUN_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "batch/run_layout.h"
#include "batch/scene_list.h"
#include "evaluation/block_counts.h"
#include "evaluation/error_curve.h"
#include "evaluation/evaluation_types.h"
#include "evaluation/metric_options.h"
#include "io/png_writer.h"
#include "scene/image_outputs.h"
#include "scene/scene_run.h"
#include "visualization/color_maps.h"

// How one scene of a batch ended. A scene is evaluated unless one of its
// inputs cannot be read or checked; then `messages` holds the line
// disparity-eval would print for it. An evaluated scene keeps its numbers
// when its images cannot be written, and `messages` holds a line per
// directory or image that failed. `warnings` hold lines about a scene that
// was evaluated all the same (a mask without a pixel of 255, a
// non-occluded ground truth without a value, or blocks without pixels,
// which the weighted means leave out).
struct SceneOutcome {
  bool is_evaluated = false;
  std::vector<std::string> messages;
  std::vector<std::string> warnings;
  // The ground truth's finite range, on which its images are drawn; set
  // when the scene's images were written.
  float lowest_truth = 0;
  float highest_truth = 0;
  // The error curve of each block (see ComputeErrorCurve); set when the
  // scene was evaluated.
  ErrorCurve non_occluded_curve;
  ErrorCurve all_curve;
  // The maps' size, set when the scene was evaluated.
  int32_t width = 0;
  int32_t height = 0;
  // Set on the first entry of a scene of two methods when the image that
  // compares their bad pixels was written.
  bool has_comparison_image = false;
  // Set on the first entry of a scene when its left image was copied into
  // its folder (kLeftImageFileName), with the image's size.
  bool has_left_image = false;
  int32_t left_image_width = 0;
  int32_t left_image_height = 0;
  // Lines about the scene rather than a method's run of it (a left image
  // that cannot be read), on its first entry; they change no exit status.
  std::vector<std::string> scene_warnings;
  // Every block of the run's layout, in its order, each block's values in
  // the order of its keys; set when the scene was evaluated. Without
  // further blocks, "non_occluded" and "all".
  std::vector<MetricValues> blocks;
  // The counts each block's values are formed from, in the same order.
  std::vector<BlockCounts> counts;
  // The layout's fields: the factor the reconstruction was enlarged by,
  // the coverage of the estimated all-pixels block, and the run time in
  // seconds and in seconds per million ground-truth pixels.
  int32_t scale = 1;
  double density = 0;
  double time = 0;
  double time_per_mp = 0;
};

// The ranges of BatchOptions::jobs and ::max_pixels that the tool's --jobs
// and --max-pixels and the module's jobs and max_pixels take, 1 to each.
constexpr int kMaxJobs = 1024;
constexpr int64_t kMaxPixelLimit = INT32_MAX;

// The rule of such a number, for the messages that refuse one: "NAME
// takes a whole number from 1 to HIGHEST".
std::string WholeNumberRule(const std::string& name, int64_t highest);

// The batch tool's images before any option: none. Each scene's request
// then has the folder of scene folders as its root (ImageOutputs::root),
// since the folders are the tool's to make and a link planted among them
// would send the images elsewhere.
ImageOutputs BatchImageOutputs();

struct BatchOptions {
  // The images and where they go (BatchImageOutputs when not given): each
  // scene's into `images.directory`/<scene name>/, or with method folders
  // into `images.directory`/<scene name>/<method>/, the comparison and left
  // images into the scene's folder. A scene folder there that is a symbolic
  // link is not written into.
  ImageOutputs images = BatchImageOutputs();
  // In a report folder, whose page must show only this run's images: each
  // image (and thumbnail) the run would write in a scene's folder is
  // removed before the first is written there, so an image that cannot be
  // written leaves no older one behind.
  bool removes_old_images = false;
  // The colours of the disparities' images.
  ColorMap color_map = ColorMap::kClassic;
  int jobs = 1;  // scenes evaluated at the same time, at least 1
  // Maps that declare more pixels fail before they are allocated.
  int64_t max_pixels = INT32_MAX;
  // Redraws a progress line on standard error while the scenes run.
  bool shows_progress = false;
  // The metrics of every scene; the bad-pixel images follow its thresholds,
  // and the comparison image is drawn at ComparisonThreshold of them.
  MetricOptions metrics;
  // Further blocks and fields (see SceneRequest and RunLayout); the
  // regions are each scene's own.
  bool scales_reconstruction = false;
  bool fills_holes = false;
  std::vector<float> disparity_bins;
  // When set, the thread about to start a scene asks it first, with the
  // index in `scenes` of the scene's first entry; when it answers false,
  // no scene starts any more: the scenes under way finish, and those not
  // started keep an outcome that is not evaluated and has no message. It
  // is asked from several threads at once. The Python module stops a run
  // this way on Ctrl-C.
  std::function<bool(size_t)> may_start_scene;
  // The ground truth's mark of a missing value (see SceneRequest).
  bool has_ground_truth_invalid = false;
  float ground_truth_invalid = 0;
  // Each evaluated entry's errors kept in its evaluation (see
  // SceneRequest::keeps_marked_errors), for EvaluateBatchEntry's caller.
  bool keeps_marked_errors = false;
};

// The errors of all entries of a method that take part in its means
// (evaluated, of a weight above 0), counted by their upper bit halves: for
// each method, in the order of their first entries, and each block of the
// layout, ErrorOrder::kHalves counts added up over those entries.
struct PooledHistograms {
  std::vector<std::vector<std::vector<uint64_t>>> upper_counts;
};

// The index of each entry's method among the methods of `scenes`, in the
// order of their first entries (as SplitByMethod orders them).
std::vector<size_t> MethodIndices(const std::vector<BatchScene>& scenes);

// The request by which the scene layer evaluates an entry with `options`.
SceneRequest SceneRequestOf(const BatchScene& scene,
                            const BatchOptions& options);

// The name of a scene's left image in its folder of images.
constexpr char kLeftImageFileName[] = "image.png";

// The layout of a run of `scenes` (whose regions and run-time files are
// all alike) with `options`.
RunLayout LayoutOfRun(const std::vector<BatchScene>& scenes,
                      const BatchOptions& options);

// The folder of an entry's images (see BatchOptions).
std::string SceneImageFolder(const std::string& directory,
                             const BatchScene& scene, bool has_method_folders);

// Evaluates one entry of `scenes` as RunScenes does, without its images,
// in `evaluation`, whose buffers may be kept from an earlier call: the
// outcome is the one RunScenes gives the entry without a visualization
// directory. The Python module's Benchmark evaluates each entry as it
// comes.
SceneOutcome EvaluateBatchEntry(const BatchScene& scene,
                                const BatchOptions& options,
                                SceneEvaluation* evaluation);

// Evaluates every scene as disparity-eval does, `jobs` at a time (but
// never on more threads than there are scenes), and fills one outcome per
// scene in the order of `scenes`. The entries of one scene (its methods)
// are evaluated one after the other by the same thread. The outcomes do not
// depend on the number of jobs. Each thread keeps the buffers of its scene
// for the next one, so at most `jobs` scenes' maps are in memory; a thread
// that finds no scene left draws and writes images of the scenes still
// under way. Returns false when a thread cannot be started; the scenes
// under way are finished first and no other is begun (as when
// options.may_start_scene says no, which is no failure).
//
// With `pooled` not null, also adds each evaluated entry's errors to it,
// in whatever order the entries finish (the counts are whole numbers).
bool RunScenes(const std::vector<BatchScene>& scenes,
               const BatchOptions& options, std::vector<SceneOutcome>* outcomes,
               PooledHistograms* pooled = nullptr);

#endif  // BATCH_BATCH_RUN_H_
