#ifndef VISUALIZATION_FINITE_RANGE_H_
#define VISUALIZATION_FINITE_RANGE_H_

#include <cstddef>
#include <vector>

#include "io/pixel_allocator.h"

// Finds the lowest and the highest finite value of `values`. When there is
// none, `lowest` is +infinity and `highest` -infinity.
void FindFiniteRange(const float* values, size_t count, float* lowest,
                     float* highest);

inline void FindFiniteRange(const std::vector<float>& values, float* lowest,
                            float* highest) {
  FindFiniteRange(values.data(), values.size(), lowest, highest);
}

inline void FindFiniteRange(const FloatPixels& values, float* lowest,
                            float* highest) {
  FindFiniteRange(values.data(), values.size(), lowest, highest);
}

#endif  // VISUALIZATION_FINITE_RANGE_H_
