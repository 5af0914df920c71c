#ifndef EVALUATION_DISPARITY_EVALUATION_H_
#define EVALUATION_DISPARITY_EVALUATION_H_

#include <cstdint>

#include "evaluation/evaluation_types.h"
#include "io/image_types.h"

// A map whose floats are held elsewhere, such as in another language's
// array: width × height floats at `pixels`, row-major, top row first, as in
// FloatImage. The view owns nothing.
struct FloatImageView {
  int32_t width = 0;
  int32_t height = 0;
  const float* pixels = nullptr;
};

// Compares `reconstruction` with `ground_truth` pixel by pixel, in one pass
// for both report blocks, and writes every field of `non_occluded` and
// `all`.
//
// A pixel is evaluated in `all` when its ground-truth value is finite, and in
// `non_occluded` when its mask value is also 255. An evaluated pixel is
// covered when its reconstruction value is finite and within -width to
// +width. The two results are those of two separate evaluations.
//
// The pass visits the reconstruction's pixels; the ground truth's pixels and
// `mask` hold at least as many values in the same order. The bound of the
// covered values is the ground truth's width.
//
// `label_maps` and `signed_errors` belong to the all-pixels evaluation and
// may be null; only the bad-pixel and error images need them. When given,
// they are resized to one entry per pixel and filled: a label per threshold,
// and the signed error reconstruction - ground truth of covered pixels (0
// elsewhere).
void EvaluateDisparity(const FloatImage& reconstruction,
                       const FloatImage& ground_truth, const GrayImage& mask,
                       EvaluationResult* non_occluded, EvaluationResult* all,
                       BadPixelMaps* label_maps, SignedErrors* signed_errors);

// The same evaluation over maps and a mask held elsewhere, read in place:
// the pass visits the reconstruction's width × height pixels, and the
// ground truth's pixels and `mask` hold at least as many values. Both
// versions run the same code.
void EvaluateDisparity(const FloatImageView& reconstruction,
                       const FloatImageView& ground_truth, const uint8_t* mask,
                       EvaluationResult* non_occluded, EvaluationResult* all,
                       BadPixelMaps* label_maps, SignedErrors* signed_errors);

#endif  // EVALUATION_DISPARITY_EVALUATION_H_
