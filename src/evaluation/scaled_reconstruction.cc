#include "evaluation/scaled_reconstruction.h"

#include <algorithm>
#include <cstddef>

namespace {

// Whether the ground truth's size is exactly `factor` times the
// reconstruction's in both directions. In 64 bits, so that a width near
// the int32_t limit cannot wrap around to a match.
bool IsScaledBy(const FloatImage& reconstruction, int64_t factor,
                int32_t ground_truth_width, int32_t ground_truth_height) {
  return reconstruction.width * factor == ground_truth_width &&
         reconstruction.height * factor == ground_truth_height;
}

}  // namespace

ReconstructionScale FindReconstructionScale(const FloatImage& reconstruction,
                                            int32_t ground_truth_width,
                                            int32_t ground_truth_height) {
  // Equal sizes first: an empty map is also "half" of an empty one.
  if (IsScaledBy(reconstruction, 1, ground_truth_width, ground_truth_height)) {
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
                           FloatImage* enlarged) {
  const size_t width = static_cast<size_t>(reconstruction.width);
  const size_t height = static_cast<size_t>(reconstruction.height);
  const size_t block = static_cast<size_t>(factor);
  const size_t enlarged_width = width * block;
  enlarged->width = reconstruction.width * factor;
  enlarged->height = reconstruction.height * factor;
  enlarged->pixels.resize(enlarged_width * (height * block));
  // For the factors 2 and 4 the product is exact unless it overflows; for
  // any factor it is one rounded float operation, as every per-pixel step.
  const float scale = static_cast<float>(factor);
  for (size_t y = 0; y < height; ++y) {
    const float* source = reconstruction.pixels.data() + y * width;
    float* first_row = enlarged->pixels.data() + y * block * enlarged_width;
    for (size_t x = 0; x < width; ++x) {
      std::fill_n(first_row + x * block, block, source[x] * scale);
    }
    // The other rows of the blocks repeat the first one.
    for (size_t copy = 1; copy < block; ++copy) {
      std::copy(first_row, first_row + enlarged_width,
                first_row + copy * enlarged_width);
    }
  }
}
