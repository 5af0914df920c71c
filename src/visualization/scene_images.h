#ifndef VISUALIZATION_SCENE_IMAGES_H_
#define VISUALIZATION_SCENE_IMAGES_H_

#include <limits>
#include <string>
#include <vector>

#include "evaluation/evaluation_types.h"
#include "io/image_types.h"
#include "visualization/color_maps.h"
#include "visualization/thumbnail.h"

// The kinds of a scene's images, in the order in which they are written;
// there is a bad-pixel image per threshold.
enum class SceneImage {
  kReconstruction,
  kBadPixels,
  kAbsoluteErrors,
  kSignedErrors,
  kGroundTruth,
  kHoles,
};

// Which run draws an image: every run with a visualization directory, a run
// that asks for the training images too, or the batch tool's report.
enum class SceneImageGroup { kAlways, kTraining, kReport };

// What the images are drawn from: the two maps and the mask, the per-pixel
// outputs of the all-pixels evaluation (needed by the training images only)
// and the ground truth's finite range, on which both maps are coloured so
// that images of different methods on one scene compare.
struct SceneMaps {
  const FloatImage* reconstruction = nullptr;
  const FloatImage* ground_truth = nullptr;
  const GrayImage* mask = nullptr;
  const BadPixelMaps* label_maps = nullptr;
  const SignedErrors* signed_errors = nullptr;
  // A true disparity at or above it is not evaluated (MetricOptions).
  float max_disparity = std::numeric_limits<float>::infinity();
  // The colours of both maps' images; disparity-eval's are the classic.
  ColorMap color_map = ColorMap::kClassic;
  float lowest = 0;
  float highest = 0;
};

struct SceneImageEntry {
  SceneImage image;
  std::string file_name;
  SceneImageGroup group;
  // For a bad-pixel image, the index of its threshold (and label map) in
  // the evaluation's thresholds; else -1.
  int threshold;
  // The bad-pixel images after the first are painted over the one before
  // instead of a blank image, so a label outside the four classes keeps the
  // colour it had there.
  bool paints_over_previous;
  // Draws the image, three bytes per pixel, into `image`, which holds the
  // image drawn before it in its list (or is empty) and is resized;
  // `threshold` is the entry's own. DrawSceneImage calls it.
  void (*draw)(const SceneMaps& maps, int threshold, RgbImage* image);
  // How the report's thumbnail of the image is made, and for a label
  // image its labels' colours, worst first.
  ThumbnailKind thumbnail;
  LabelPalette labels;
};

// The images of a scene, in the order in which they are written.
using SceneImageList = std::vector<SceneImageEntry>;

// The images of a scene evaluated with `thresholds`: in the order of
// SceneImage, a bad-pixel image per threshold, in their order, named after
// its metric key ("bad_0_25.png").
SceneImageList SceneImagesFor(const std::vector<float>& thresholds);

// The images with the default thresholds (kBadPixelThresholds): nine.
extern const SceneImageList kSceneImages;
constexpr int kSceneImageCount = 9;

// The first entry of `image`'s kind in kSceneImages.
const SceneImageEntry& SceneImageOf(SceneImage image);

// Draws `entry` (see SceneImageEntry::draw).
void DrawSceneImage(const SceneImageEntry& entry, const SceneMaps& maps,
                    RgbImage* image);

// The maps of a scene with the ground truth's finite range. The result points
// at its arguments, which must outlive it; `label_maps` and `signed_errors`
// may be null when no training image is drawn.
SceneMaps MakeSceneMaps(const FloatImage& reconstruction,
                        const FloatImage& ground_truth, const GrayImage& mask,
                        const BadPixelMaps* label_maps,
                        const SignedErrors* signed_errors);

#endif  // VISUALIZATION_SCENE_IMAGES_H_
