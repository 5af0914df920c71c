#ifndef EVALUATION_SCALED_RECONSTRUCTION_H_
#define EVALUATION_SCALED_RECONSTRUCTION_H_

#include <cstdint>

#include "io/image_types.h"

// A reconstruction may be submitted at the ground truth's resolution or at
// exactly half or a quarter of it in both directions. Before it is scored
// it is enlarged to the ground truth's size; disparities are measured in
// pixels of the image they belong to, so its values grow by the same
// factor.

// What a reconstruction's size says about its resolution.
enum class ReconstructionScale {
  kRefused,  // none of the three sizes below
  kFull,     // the ground truth's width and height
  kHalf,     // the ground truth's width and height are exactly twice its own
  kQuarter,  // the ground truth's width and height are exactly four times
};

// Compares the size of `reconstruction` with that of the ground truth. Both
// directions must give the same factor: a map halved in width only, or
// halved in width and quartered in height, is refused, and so is any size
// that does not divide exactly (a ground truth of 7 columns has no half).
// Equal sizes are kFull, also when both are empty.
ReconstructionScale FindReconstructionScale(const FloatImage& reconstruction,
                                            int32_t ground_truth_width,
                                            int32_t ground_truth_height);

// The enlargement of a scale: 1, 2 or 4; 0 for kRefused.
int32_t ScaleFactor(ReconstructionScale scale);

// Fills `enlarged` with `reconstruction` made `factor` (at least 1) times
// as wide and as high: each pixel becomes a factor × factor block holding
// its value times the factor, one float multiplication, so a hole
// (infinity, NaN) stays a hole and a value too large for a float becomes
// infinity. `enlarged` is resized (its width and height are those of
// `reconstruction` times `factor`, which the caller keeps within int32_t)
// and must be another image than `reconstruction`.
void EnlargeReconstruction(const FloatImage& reconstruction, int32_t factor,
                           FloatImage* enlarged);

#endif  // EVALUATION_SCALED_RECONSTRUCTION_H_
