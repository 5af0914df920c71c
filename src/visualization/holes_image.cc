#include "visualization/holes_image.h"

#include <cmath>
#include <cstring>

void DrawHolesImage(const FloatImage& reconstruction,
                    const FloatImage& ground_truth, float max_disparity,
                    RgbImage* image) {
  const size_t count = reconstruction.pixels.size();
  image->resize(3 * count);
  // The bounds in single precision, as the evaluation compares them.
  const float upper_bound = static_cast<float>(ground_truth.width);
  const float lower_bound = -upper_bound;
  uint8_t* out = image->data();
  for (size_t i = 0; i < count; ++i) {
    const float g = ground_truth.pixels[i];
    const float r = reconstruction.pixels[i];
    HoleClass hole = kHoleCovered;
    if (!std::isfinite(g) || !(g < max_disparity)) {
      hole = kHoleNoTruth;
    } else if (!std::isfinite(r)) {
      hole = kHoleNoValue;
    } else if (r > upper_bound || r < lower_bound) {
      hole = kHoleBeyondRange;
    }
    std::memcpy(out + 3 * i, kHoleColors[hole], 3);
  }
}
