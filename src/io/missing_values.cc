/*
 * Replaces in place each sample that equals a given number by +infinity; a NaN as `missing` equals
 * nothing and so changes nothing.
 */
#include "io/missing_values.h"

#include <limits>

void MarkMissingValues(float missing, float* pixels, size_t count) {
  constexpr float kNoValue = std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < count; ++i) {
    if (pixels[i] == missing) pixels[i] = kNoValue;
  }
}

void MarkMissingValues(float missing, FloatImage* image) {
  MarkMissingValues(missing, image->pixels.data(), image->pixels.size());
}
