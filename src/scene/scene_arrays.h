#ifndef SCENE_SCENE_ARRAYS_H_
#define SCENE_SCENE_ARRAYS_H_

#include <cstdint>
#include <vector>

#include "evaluation/disparity_evaluation.h"

// A mask held elsewhere: width × height bytes at `pixels`, row-major, top
// row first. The view owns nothing.
struct GrayImageView {
  int32_t width = 0;
  int32_t height = 0;
  const uint8_t* pixels = nullptr;
};

// The inputs of a scene held in memory in place of files, such as the
// Python module's arrays. Each input whose pixels are not null is copied
// from here instead of read from its path (which is then empty), and
// checked as the file would be: its size against the ground truth's, the
// ground truth's mark of a missing value, the enlargement of a scaled
// reconstruction. The memory must not change while the scene is evaluated
// (a pooled run reads it twice).
struct SceneArrays {
  FloatImageView reconstruction;
  FloatImageView ground_truth;
  FloatImageView non_occluded_ground_truth;
  GrayImageView mask;
  // No mask at all: every pixel with a ground-truth value is non-occluded,
  // as if the mask were 255 everywhere.
  bool has_no_mask = false;
  // One per region of the request, in its order; a region whose pixels are
  // null is read from its path. Empty when every region is a file.
  std::vector<GrayImageView> regions;
};

#endif  // SCENE_SCENE_ARRAYS_H_
