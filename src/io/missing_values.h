#ifndef IO_MISSING_VALUES_H_
#define IO_MISSING_VALUES_H_

#include <cstddef>

#include "io/image_types.h"

// Many data sets store a disparity map without holes: a pixel without
// ground truth holds a number chosen for it, most often 0 (as networks'
// data loaders take it). The maps here mark such a pixel with a
// non-finite value, as PFM files do.

// Makes every pixel of `pixels` (`count` floats) whose value equals
// `missing` +infinity, which no block evaluates and every image draws as a
// pixel without ground truth. The comparison is that of floats, so a
// `missing` of 0 also takes -0.
void MarkMissingValues(float missing, float* pixels, size_t count);
void MarkMissingValues(float missing, FloatImage* image);

#endif  // IO_MISSING_VALUES_H_
