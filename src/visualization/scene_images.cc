/*
 * Keeps a scene's images as a table of entries, each naming its file, group, draw function and
 * thumbnail rule, so that a caller can walk the list and hand each entry to DrawSceneImage.
 * MakeSceneMaps gathers what the draw functions read. The image buffer passes from one entry to
 * the next, and the bad-pixel images build on what it holds, so they must be drawn in list order
 * into the same buffer.
 */
#include "visualization/scene_images.h"

#include "evaluation/metric_options.h"
#include "visualization/bad_pixel_images.h"
#include "visualization/color_maps.h"
#include "visualization/error_images.h"
#include "visualization/finite_range.h"
#include "visualization/holes_image.h"

namespace {

// The unnamed int only fits the signature of SceneImageEntry::draw; DrawBadPixels is the one that
// uses it.
void DrawReconstruction(const SceneMaps& maps, int, RgbImage* image) {
  ColorizeDisparitiesWith(maps.color_map, maps.reconstruction->pixels.data(),
                          maps.reconstruction->pixels.size(), maps.lowest,
                          maps.highest, image);
}

void DrawGroundTruth(const SceneMaps& maps, int, RgbImage* image) {
  ColorizeDisparitiesWith(maps.color_map, maps.ground_truth->pixels.data(),
                          maps.ground_truth->pixels.size(), maps.lowest,
                          maps.highest, image);
}

// Every bad-pixel image after the first paints over the one before.
void DrawBadPixels(const SceneMaps& maps, int threshold, RgbImage* image) {
  const std::vector<PixelLabel>& labels = (*maps.label_maps)[threshold];
  // A buffer of another size cannot be the image before, so painting then starts from black, as it
  // does at the first threshold.
  if (threshold == 0 || image->size() != 3 * labels.size()) {
    image->assign(3 * labels.size(), 0);
  }
  PaintLabels(labels, image);
}

void DrawAbsoluteErrors(const SceneMaps& maps, int, RgbImage* image) {
  DrawAbsoluteErrorImage(*maps.signed_errors, *maps.mask, image);
}

void DrawSignedErrors(const SceneMaps& maps, int, RgbImage* image) {
  DrawSignedErrorImage(*maps.signed_errors, *maps.mask, image);
}

void DrawHoles(const SceneMaps& maps, int, RgbImage* image) {
  DrawHolesImage(*maps.reconstruction, *maps.ground_truth, maps.max_disparity,
                 image);
}

// A bad non-occluded pixel matters most in a box, then a bad occluded one;
// a box is blue only when none of its pixels has ground truth.
constexpr uint8_t kLabelsWorstFirst[kLabelCount][3] = {
    {kLabelColors[kBadNonOccluded][0], kLabelColors[kBadNonOccluded][1],
     kLabelColors[kBadNonOccluded][2]},
    {kLabelColors[kBadOccluded][0], kLabelColors[kBadOccluded][1],
     kLabelColors[kBadOccluded][2]},
    {kLabelColors[kGood][0], kLabelColors[kGood][1], kLabelColors[kGood][2]},
    {kLabelColors[kExcluded][0], kLabelColors[kExcluded][1],
     kLabelColors[kExcluded][2]},
};

constexpr LabelPalette kNoLabels = {nullptr, 0};
constexpr LabelPalette kBadPixelLabels = {kLabelsWorstFirst, kLabelCount};
constexpr LabelPalette kHoleLabels = {kHoleColors, kHoleClassCount};

}  // namespace

SceneImageList SceneImagesFor(const std::vector<float>& thresholds) {
  SceneImageList images = {{SceneImage::kReconstruction, "reconstruction.png",
                            SceneImageGroup::kAlways, -1, false,
                            DrawReconstruction, ThumbnailKind::kMeanColor,
                            kNoLabels}};
  for (size_t t = 0; t < thresholds.size(); ++t) {
    // For thresholds 0.5 and 1 this appends entries with indices 0 and 1, and only the second
    // paints over the one before.
    images.push_back(
        {SceneImage::kBadPixels, ThresholdKey(thresholds[t]) + ".png",
         SceneImageGroup::kTraining, static_cast<int>(t), t > 0, DrawBadPixels,
         ThumbnailKind::kWorstLabel, kBadPixelLabels});
  }
  const SceneImageEntry rest[] = {
      {SceneImage::kAbsoluteErrors, "abs_errors.png",
       SceneImageGroup::kTraining, -1, false, DrawAbsoluteErrors,
       ThumbnailKind::kMeanColor, kNoLabels},
      {SceneImage::kSignedErrors, "sgn_errors.png", SceneImageGroup::kTraining,
       -1, false, DrawSignedErrors, ThumbnailKind::kMeanColor, kNoLabels},
      {SceneImage::kGroundTruth, "ground_truth.png", SceneImageGroup::kReport,
       -1, false, DrawGroundTruth, ThumbnailKind::kMeanColor, kNoLabels},
      {SceneImage::kHoles, "holes.png", SceneImageGroup::kReport, -1, false,
       DrawHoles, ThumbnailKind::kWorstLabel, kHoleLabels},
  };
  images.insert(images.end(), std::begin(rest), std::end(rest));
  return images;
}

// Filled during static initialization, so initializers of statics in other source files cannot
// rely on its contents.
const SceneImageList kSceneImages = SceneImagesFor(
    {kBadPixelThresholds, kBadPixelThresholds + kThresholdCount});

const SceneImageEntry& SceneImageOf(SceneImage image) {
  for (const SceneImageEntry& entry : kSceneImages) {
    if (entry.image == image) return entry;
  }
  // The list starts with the reconstruction whatever the thresholds are, so front() exists.
  return kSceneImages.front();
}

void DrawSceneImage(const SceneImageEntry& entry, const SceneMaps& maps,
                    RgbImage* image) {
  entry.draw(maps, entry.threshold, image);
}

// The result keeps the defaults of max_disparity (infinity) and color_map (classic) until the
// caller sets them.
SceneMaps MakeSceneMaps(const FloatImage& reconstruction,
                        const FloatImage& ground_truth, const GrayImage& mask,
                        const BadPixelMaps* label_maps,
                        const SignedErrors* signed_errors) {
  SceneMaps maps;
  maps.reconstruction = &reconstruction;
  maps.ground_truth = &ground_truth;
  maps.mask = &mask;
  maps.label_maps = label_maps;
  maps.signed_errors = signed_errors;
  // The reconstruction has no say in the range, so its values outside it saturate: with a truth
  // from 10 to 50, a reconstruction of 60 is white and one of 5 black.
  FindFiniteRange(ground_truth.pixels.data(), ground_truth.pixels.size(),
                  &maps.lowest, &maps.highest);
  return maps;
}
