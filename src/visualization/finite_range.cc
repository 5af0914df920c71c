/*
 * Scans the values once from an inverted infinite range, skipping NaN and infinities.
 */
#include "visualization/finite_range.h"

#include <cmath>
#include <limits>

void FindFiniteRange(const float* values, size_t count, float* lowest,
                     float* highest) {
  *lowest = std::numeric_limits<float>::infinity();
  *highest = -std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < count; ++i) {
    const float value = values[i];
    if (!std::isfinite(value)) continue;
    if (value < *lowest) *lowest = value;
    // Not an else: the first finite value must set both ends.
    if (value > *highest) *highest = value;
  }
}
