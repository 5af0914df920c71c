#ifndef EVALUATION_SCALED_RECONSTRUCTION_H_
#define EVALUATION_SCALED_RECONSTRUCTION_H_

#include <cstdint>

#include "io/image_types.h"

// A reconstruction may be submitted at the ground truth's resolution or at
// half or a quarter of it. Middlebury-style benchmarks make the smaller
// ground truths by rounding down (a width of 1390 has the quarter 347), and
// methods that resize by rounding up make 348, so in each direction either
// is taken. Before it is scored it is enlarged to the ground truth's size;
// disparities are measured in pixels of the image they belong to, so its
// values grow by the same factor.

// What a reconstruction's size says about its resolution.
enum class ReconstructionScale {
  kRefused,  // none of the three sizes below
  kFull,     // the ground truth's width and height
  kHalf,     // in each direction, the ground truth's size halved (see below)
  kQuarter,  // the same, quartered
};

// The sizes a reconstruction may have in one direction of `full` pixels of
// the ground truth at `factor` (at least 1): full / factor rounded down or
// up. A ground truth with pixels is never matched by a size of 0 (it would
// have no last row or column to repeat), so for full below factor both are
// 1; for full 0 both are 0. `lowest` equals `highest` when the division is
// exact.
struct ScaledSize {
  int64_t lowest = 0;
  int64_t highest = 0;
};

ScaledSize ScaledSizeOf(int32_t full, int32_t factor);

// Compares the size of `reconstruction` with that of the ground truth. Both
// directions must give the same factor, each one of the sizes of
// ScaledSizeOf, chosen independently: a map halved in width only, or
// halved in width and quartered in height, is refused. Equal sizes are
// kFull, also when both are empty; a size that fits both the half and the
// quarter (possible only for a ground truth of at most 3 pixels in each
// direction) is kHalf.
ReconstructionScale FindReconstructionScale(const FloatImage& reconstruction,
                                            int32_t ground_truth_width,
                                            int32_t ground_truth_height);

// The enlargement of a scale: 1, 2 or 4; 0 for kRefused.
int32_t ScaleFactor(ReconstructionScale scale);

// Fills `enlarged` with `reconstruction` enlarged `factor` (at least 1)
// times to `width` × `height`, the ground truth's size: each pixel becomes
// a factor × factor block holding its value times the factor, one float
// multiplication, so a hole (infinity, NaN) stays a hole and a value too
// large for a float becomes infinity. In each direction, where the blocks
// reach beyond the ground truth the last columns or rows are cut, and where
// they fall short the last column or row is repeated. `reconstruction` must
// have at least one column (row) when `width` (`height`) is not 0, and
// `enlarged` must be another image.
void EnlargeReconstruction(const FloatImage& reconstruction, int32_t factor,
                           int32_t width, int32_t height, FloatImage* enlarged);

#endif  // EVALUATION_SCALED_RECONSTRUCTION_H_
