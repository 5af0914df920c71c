#include "visualization/finite_range.h"

#include <cmath>
#include <limits>

void FindFiniteRange(const std::vector<float>& values, float* lowest,
                     float* highest) {
  *lowest = std::numeric_limits<float>::infinity();
  *highest = -std::numeric_limits<float>::infinity();
  for (const float value : values) {
    if (!std::isfinite(value)) continue;
    if (value < *lowest) *lowest = value;
    if (value > *highest) *highest = value;
  }
}
