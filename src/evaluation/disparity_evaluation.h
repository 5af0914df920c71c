#ifndef EVALUATION_DISPARITY_EVALUATION_H_
#define EVALUATION_DISPARITY_EVALUATION_H_

#include <cstdint>
#include <vector>

#include "evaluation/evaluation_types.h"

// Compares `reconstruction` with `ground_truth` pixel by pixel and writes all
// eleven fields of `result`.
//
// A pixel is evaluated when its ground-truth value is finite and, with
// `is_non_occluded_only`, its mask value is 255. An evaluated pixel is covered
// when its reconstruction value is finite and within -width to +width.
//
// The pass visits reconstruction.size() pixels; `ground_truth` and `mask`
// hold at least as many values in the same order. width × height only sizes
// a reservation.
//
// `label_maps` and `signed_errors` may be null. When given, they are resized
// to one entry per pixel and filled: a label per threshold, and the signed
// error reconstruction - ground truth of covered pixels (0 elsewhere).
void EvaluateDisparity(bool is_non_occluded_only, int32_t width, int32_t height,
                       const std::vector<float>& reconstruction,
                       const std::vector<float>& ground_truth,
                       const std::vector<uint8_t>& mask,
                       EvaluationResult* result, BadPixelMaps* label_maps,
                       SignedErrors* signed_errors);

#endif  // EVALUATION_DISPARITY_EVALUATION_H_
