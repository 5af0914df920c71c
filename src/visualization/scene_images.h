#ifndef VISUALIZATION_SCENE_IMAGES_H_
#define VISUALIZATION_SCENE_IMAGES_H_

#include "evaluation/evaluation_types.h"
#include "io/image_types.h"
#include "visualization/thumbnail.h"

// The images of one scene, in the order in which they are written.
enum class SceneImage {
  kReconstruction,
  kBad0_5,
  kBad1_0,
  kBad2_0,
  kBad4_0,
  kAbsoluteErrors,
  kSignedErrors,
  kGroundTruth,
  kHoles,
};
constexpr int kSceneImageCount = 9;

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
  float lowest = 0;
  float highest = 0;
};

struct SceneImageEntry {
  SceneImage image;
  const char* file_name;
  SceneImageGroup group;
  // For a bad-pixel image, its index in kBadPixelThresholds; else -1.
  int threshold;
  // The bad-pixel images after the first are painted over the one before
  // instead of a blank image, so a label outside the four classes keeps the
  // colour it had there.
  bool paints_over_previous;
  // Draws the image, three bytes per pixel, into `image`, which holds the
  // image drawn before it in this table (or is empty) and is resized.
  void (*draw)(const SceneMaps& maps, RgbImage* image);
  // How the report's thumbnail of the image is made, and for a label
  // image its labels' colours, worst first.
  ThumbnailKind thumbnail;
  LabelPalette labels;
};

// Every image of a scene, in the order of SceneImage.
extern const SceneImageEntry kSceneImages[kSceneImageCount];

const SceneImageEntry& SceneImageOf(SceneImage image);

// The maps of a scene with the ground truth's finite range. The result points
// at its arguments, which must outlive it; `label_maps` and `signed_errors`
// may be null when no training image is drawn.
SceneMaps MakeSceneMaps(const FloatImage& reconstruction,
                        const FloatImage& ground_truth, const GrayImage& mask,
                        const BadPixelMaps* label_maps,
                        const SignedErrors* signed_errors);

#endif  // VISUALIZATION_SCENE_IMAGES_H_
