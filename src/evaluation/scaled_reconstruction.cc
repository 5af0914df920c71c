#include "evaluation/scaled_reconstruction.h"

#include <algorithm>
#include <cstddef>

namespace {

// In 64 bits, so that a size near the int32_t limit cannot wrap around to
// a match.
bool FitsScaledSize(int64_t size, int32_t full, int32_t factor) {
  const ScaledSize accepted = ScaledSizeOf(full, factor);
  return size == accepted.lowest || size == accepted.highest;
}

bool IsScaledBy(const FloatImage& reconstruction, int32_t factor,
                int32_t ground_truth_width, int32_t ground_truth_height) {
  return FitsScaledSize(reconstruction.width, ground_truth_width, factor) &&
         FitsScaledSize(reconstruction.height, ground_truth_height, factor);
}

}  // namespace

ScaledSize ScaledSizeOf(int32_t full, int32_t factor) {
  ScaledSize size;
  size.lowest = static_cast<int64_t>(full) / factor;
  size.highest = (static_cast<int64_t>(full) + factor - 1) / factor;
  if (size.lowest == 0) size.lowest = size.highest;
  return size;
}

ReconstructionScale FindReconstructionScale(const FloatImage& reconstruction,
                                            int32_t ground_truth_width,
                                            int32_t ground_truth_height) {
  // Equal sizes first: an empty map is also "half" of an empty one.
  if (reconstruction.width == ground_truth_width &&
      reconstruction.height == ground_truth_height) {
    return ReconstructionScale::kFull;
  }
  if (IsScaledBy(reconstruction, 2, ground_truth_width, ground_truth_height)) {
    return ReconstructionScale::kHalf;
  }
  if (IsScaledBy(reconstruction, 4, ground_truth_width, ground_truth_height)) {
    return ReconstructionScale::kQuarter;
  }
  return ReconstructionScale::kRefused;
}

int32_t ScaleFactor(ReconstructionScale scale) {
  switch (scale) {
    case ReconstructionScale::kFull:
      return 1;
    case ReconstructionScale::kHalf:
      return 2;
    case ReconstructionScale::kQuarter:
      return 4;
    case ReconstructionScale::kRefused:
      break;
  }
  return 0;
}

void EnlargeReconstruction(const FloatImage& reconstruction, int32_t factor,
                           int32_t width, int32_t height,
                           FloatImage* enlarged) {
  const size_t source_width = static_cast<size_t>(reconstruction.width);
  const size_t block = static_cast<size_t>(factor);
  const size_t enlarged_width = static_cast<size_t>(width);
  const size_t enlarged_height = static_cast<size_t>(height);
  enlarged->width = width;
  enlarged->height = height;
  enlarged->pixels.resize(enlarged_width * enlarged_height);
  // For the factors 2 and 4 the product is exact unless it overflows; for
  // any factor it is one rounded float operation, as every per-pixel step.
  const float scale = static_cast<float>(factor);
  size_t filled_source_row = SIZE_MAX;
  for (size_t y = 0; y < enlarged_height; ++y) {
    // Rows past the last block repeat the reconstruction's last row.
    const size_t source_y =
        std::min(y / block, static_cast<size_t>(reconstruction.height) - 1);
    float* row = enlarged->pixels.data() + y * enlarged_width;
    if (source_y == filled_source_row) {
      std::copy(row - enlarged_width, row, row);
      continue;
    }
    filled_source_row = source_y;
    const float* source =
        reconstruction.pixels.data() + source_y * source_width;
    for (size_t x = 0; x < source_width; ++x) {
      const size_t first = x * block;
      if (first >= enlarged_width) break;
      // The last column's block reaches to the end of the row, which may
      // be shorter or longer than one block.
      const size_t end = x + 1 == source_width
                             ? enlarged_width
                             : std::min(first + block, enlarged_width);
      std::fill(row + first, row + end, source[x] * scale);
    }
  }
}
