#ifndef SCENE_SCENE_RUN_H_
#define SCENE_SCENE_RUN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "evaluation/disparity_evaluation.h"
#include "evaluation/evaluation_types.h"
#include "evaluation/metric_options.h"
#include "io/image_types.h"
#include "io/png_writer.h"
#include "io/whole_file.h"
#include "io/whole_file_group.h"
#include "scene/image_outputs.h"
#include "scene/scene_arrays.h"
#include "visualization/scene_images.h"

// How the run of one scene ended. The tools turn each kind into their own
// exit status; kUsage and kMemory are never returned by the functions here,
// but belong to the same list: a wrong command line, and an allocation that
// failed, which the tools catch with their new-handler.
enum class SceneFailure {
  kNone,
  kUsage,
  kDirectory,       // the visualization directory cannot be created
  kReconstruction,  // the reconstruction cannot be read
  kGroundTruth,     // the ground truth cannot be read
  kSizes,           // the two maps differ in size
  kMask,      // the mask (or the non-occluded ground truth) cannot be read
  kMaskSize,  // the mask (or the non-occluded ground truth) differs in size
  kMemory,
  kImageWrite,      // an image cannot be written
  kImageOverInput,  // an image would replace one of the inputs
  kRegion,          // a region's mask cannot be read or differs in size
};

// The line a tool prints when memory runs out.
constexpr char kOutOfMemoryMessage[] =
    "Not enough memory to evaluate the maps.";

// Which map files a scene reads, and so how its messages read.
enum class SceneInputs {
  // disparity-eval's: PFM maps only, and its messages exactly.
  kPfmOnly,
  // The batch tool's: PFM, 16-bit PNG and NumPy maps, chosen by their
  // content (ReadMapFile); the messages name the format found and both
  // sizes of a size mismatch.
  kEveryFormat,
};

// A named part of a scene: a PNG mask of the ground truth's size whose
// value 255 marks its pixels.
struct SceneRegion {
  std::string name;
  std::string path;
};

// One scene, as disparity-eval takes it from its command line.
struct SceneRequest {
  std::string reconstruction_path;
  std::string ground_truth_path;
  std::string mask_path;
  SceneInputs inputs = SceneInputs::kPfmOnly;
  // When set, the non-occluded pixels are those where the map at
  // non_occluded_ground_truth_path (of any format, as kEveryFormat reads it)
  // has a finite value, and mask_path is not read.
  bool has_non_occluded_ground_truth = false;
  std::string non_occluded_ground_truth_path;
  // The images and where they go: `images.directory` is the visualization
  // directory itself. The batch tool's method folders, comparison and left
  // images are not the scene's to write.
  ImageOutputs images;
  // Maps that declare more pixels are refused before they are allocated.
  int64_t max_pixels = INT32_MAX;
  // Threads the run may use, at least 1: for reading the inputs at once,
  // for the evaluation pass when no training image is asked for, and for
  // drawing and writing images at the same time. Every byte a run prints or
  // writes, and every failure it reports, is the same for any number.
  int threads = 1;
  // The colours of the reconstruction's and ground truth's images; the
  // batch tool's report may choose others than disparity-eval's.
  ColorMap color_map = ColorMap::kClassic;
  // The metrics of each block (disparity-eval's are the defaults), which
  // CheckMetricOptions accepts; the bad-pixel images follow its thresholds.
  MetricOptions metrics;
  // The batch tool's further blocks (see scene_blocks.h); disparity-eval
  // has none of them. A reconstruction of 1/2 or 1/4 of the ground truth's
  // width and height (see FindReconstructionScale) is enlarged to its size
  // when `scales_reconstruction` is set, the
  // holes of the reconstruction are filled for blocks of their own when
  // `fills_holes` is, and each region and range of true disparities
  // between `disparity_bins` (strictly ascending) adds blocks.
  bool scales_reconstruction = false;
  bool fills_holes = false;
  // When set, a value of exactly `ground_truth_invalid` in the ground truth
  // and in the non-occluded ground truth counts as no value (see
  // MarkMissingValues), as many data sets store their holes; the
  // reconstruction's values stay as they are. Read by kEveryFormat only.
  bool has_ground_truth_invalid = false;
  float ground_truth_invalid = 0;
  std::vector<SceneRegion> regions;
  std::vector<float> disparity_bins;
  // For each block of SceneBlockNames (or none, or fewer), the upper
  // halves of errors whose lower halves the block's ErrorHistogram is to
  // count as well (see ErrorHistogram::wanted_halves); for means over the
  // pixels of several scenes.
  std::vector<std::vector<uint32_t>> wanted_halves;
  // Inputs held in memory in place of files (see SceneArrays), or null for
  // none; read by kEveryFormat only. The arrays outlive the request.
  const SceneArrays* arrays = nullptr;
  // Keeps the covered pixels' errors of every block in
  // SceneEvaluation::marked_errors, for a scene without images (else they
  // stay empty); the passes then run on one thread.
  bool keeps_marked_errors = false;
};

// What the evaluation of one scene reads and computes. The label maps and
// signed errors are only filled when the training images are asked for.
// With a non-occluded ground truth, `mask` is made from it: 255 where it has
// a value, else 128 where the ground truth has one and 0 where it has none,
// as a Middlebury mask marks the non-occluded, occluded and unknown pixels.
struct SceneEvaluation {
  FloatImage reconstruction;
  FloatImage ground_truth;
  GrayImage mask;
  // The maps' arrays, when the pass read them in place (see
  // ArraysAreReadInPlace in scene_inputs.h); else no pixels.
  FloatImageView reconstruction_array;
  FloatImageView ground_truth_array;
  // Each block's values, in the order of MetricKeysOf(request.metrics).
  MetricValues non_occluded;
  MetricValues all;
  BadPixelMaps label_maps;
  SignedErrors signed_errors;
  // The counts of each block's errors, behind its error curve.
  ErrorHistogram non_occluded_errors;
  ErrorHistogram all_errors;
  // How many times the reconstruction as read was enlarged: 1, 2 or 4.
  int32_t scale = 1;
  // The values of every block of SceneBlockNames(request), in its order;
  // without further blocks, `non_occluded` and `all`.
  std::vector<MetricValues> blocks;
  // The share of evaluated pixels the method estimated: the coverage of
  // `all`, the map as given (before any hole is filled), which the batch
  // tool reports with filled holes.
  double density = 0;
  // The counts of each of `blocks`' errors and the counts its values are
  // formed from (see ErrorHistogram), in the same order.
  std::vector<ErrorHistogram> block_errors;
  // The regions' masks, in the order of the request.
  std::vector<GrayImage> region_masks;
  // With SceneRequest::keeps_marked_errors, one per block of `blocks`:
  // for a block over all pixels with a ground truth ("all", a region's, a
  // range's; see MarkedBlocksOf), the absolute error of each of its
  // covered pixels, in pixel order, a pixel outside the non-occluded block
  // of the same pass with its sign bit set, 4 bytes per covered pixel; for
  // a non-occluded block none, its errors being those without the sign bit
  // of its pass's. The pooled percentiles of several scenes are exact from
  // these.
  std::vector<std::vector<float>> marked_errors;
  // Room for the further blocks: the reconstruction with its holes filled
  // and the ground truth restricted to a block, kept with the rest from
  // one scene to the next.
  FloatImage filled;
  FloatImage block_truth;
};

// Runs disparity-eval's steps up to the metrics: creates the visualization
// directory when one is asked for, refuses (kImageOverInput) when an image
// it would write is one of the inputs, whatever the spelling, then reads
// and checks the inputs in their order and evaluates both blocks. On
// failure returns its kind, with the one line for standard error (without
// its line end) in `message`; only the first failure counts.
SceneFailure EvaluateScene(const SceneRequest& request,
                           SceneEvaluation* evaluation, std::string* message);

// Only the reading, checking and evaluation of EvaluateScene: nothing is
// created and no image path looked at. Without a visualization directory
// the evaluation keeps its errors in the reconstruction's memory, whose
// pixels in `evaluation` then hold no map.
SceneFailure EvaluateSceneInputs(const SceneRequest& request,
                                 SceneEvaluation* evaluation,
                                 std::string* message);

// Creates the visualization directory of `request` with all missing
// parents; kDirectory and its message when that fails.
SceneFailure CreateVisualizationDirectory(const SceneRequest& request,
                                          std::string* message);

// What the images of an evaluated scene are drawn from; it points into
// `evaluation`, which must outlive it.
SceneMaps SceneMapsOf(const SceneEvaluation& evaluation);

// Writes the images of an evaluated scene into its visualization directory,
// if it has one, each one whole (see WritePngImage): "reconstruction.png", with
// the training images the other six, and those of the report group
// ("ground_truth.png", "holes.png") when asked for, each with its thumbnail
// beside it when `has_thumbnails` is set and the image is wide. With one
// thread, each image is drawn and written before the next one is drawn, so
// one image's buffer (and its thumbnail's) is all the memory it takes; with
// more, up to `request.threads` images are drawn and written at once, each
// in its own buffer, and the files are the same. Every image is attempted;
// returns kImageWrite when any failed, with one message line per failed file
// appended to `messages` in the order of SceneImagesOf(request). `lowest` and
// `highest`, which may be null, receive the ground truth's finite range on
// which the disparities are drawn.
SceneFailure WriteSceneImages(const SceneRequest& request,
                              const SceneEvaluation& evaluation,
                              std::vector<std::string>* messages, float* lowest,
                              float* highest);

// Writes `image` (RGB, width × height) whole at `path` and, when
// `has_thumbnail` is set and the image is wider than kThumbnailMaxWidth,
// its thumbnail beside it, made as `kind` and `labels` say, both compressed
// as `compression` says, both below `root` when it is not empty (see
// WritePngImage). Returns false, with a message line per file that
// failed appended to `messages`, when either cannot be written. With a
// `group`, both files go into it instead (see WritePngImageInGroup), the
// image under the key 2 × `key` and its thumbnail under the next, and
// their failures show when it is committed: `messages` is left alone.
bool WriteImageFiles(const std::string& path, int32_t width, int32_t height,
                     const RgbImage& image, bool has_thumbnail,
                     ThumbnailKind kind, const LabelPalette& labels,
                     const std::string& root, PngCompression compression,
                     std::vector<std::string>* messages,
                     WholeFileGroup* group = nullptr, int key = 0);

// The images of a scene of `request`: SceneImagesFor its thresholds.
SceneImageList SceneImagesOf(const SceneRequest& request);

// The indices in SceneImagesOf(request) of the images WriteSceneImages
// writes, in list order; none without a visualization directory.
std::vector<int> WantedSceneImages(const SceneRequest& request);

// Draws image `index` of `images` (SceneImagesOf(request); the index one of
// WantedSceneImages) into `image`, a buffer that may hold anything, exactly
// as WriteSceneImages draws it, and writes it whole with its thumbnail, if
// any (see WriteImageFiles). Returns false, with a line per file that
// failed appended to `messages`, when a write failed; with a `group`, as
// WriteImageFiles says. Any number of threads may each write one image of
// a scene at once.
bool WriteSceneImage(const SceneRequest& request, const SceneImageList& images,
                     const SceneMaps& maps, int index, RgbImage* image,
                     std::vector<std::string>* messages,
                     WholeFileGroup* group = nullptr, int key = 0);

#endif  // SCENE_SCENE_RUN_H_
