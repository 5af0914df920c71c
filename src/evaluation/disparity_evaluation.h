#ifndef EVALUATION_DISPARITY_EVALUATION_H_
#define EVALUATION_DISPARITY_EVALUATION_H_

#include <cstdint>
#include <vector>

#include "evaluation/evaluation_types.h"

// Compares `reconstruction` with `ground_truth` pixel by pixel, in one pass
// for both report blocks, and writes every field of `non_occluded` and
// `all`.
//
// A pixel is evaluated in `all` when its ground-truth value is finite, and in
// `non_occluded` when its mask value is also 255. An evaluated pixel is
// covered when its reconstruction value is finite and within -width to
// +width. The two results are those of two separate evaluations.
//
// The pass visits reconstruction.size() pixels; `ground_truth` and `mask`
// hold at least as many values in the same order. width × height bounds the
// number of covered pixels that working memory is sized for, so it is at
// least reconstruction.size().
//
// `label_maps` and `signed_errors` belong to the all-pixels evaluation and
// may be null; only the bad-pixel and error images need them. When given,
// they are resized to one entry per pixel and filled: a label per threshold,
// and the signed error reconstruction - ground truth of covered pixels (0
// elsewhere).
void EvaluateDisparity(int32_t width, int32_t height,
                       const std::vector<float>& reconstruction,
                       const std::vector<float>& ground_truth,
                       const std::vector<uint8_t>& mask,
                       EvaluationResult* non_occluded, EvaluationResult* all,
                       BadPixelMaps* label_maps, SignedErrors* signed_errors);

#endif  // EVALUATION_DISPARITY_EVALUATION_H_
