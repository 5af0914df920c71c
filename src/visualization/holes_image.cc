/*
 * Sorts each pixel by testing the truth first and the reconstruction second, with the evaluation's
 * own predicates, so that the image agrees with its figures.
 */
#include "visualization/holes_image.h"

#include <cmath>
#include <cstring>

#include "evaluation/evaluation_totals.h"

void DrawHolesImage(const FloatImage& reconstruction,
                    const FloatImage& ground_truth, float max_disparity,
                    RgbImage* image) {
  const size_t count = reconstruction.pixels.size();
  image->resize(3 * count);
  // The bound in single precision, as the evaluation compares it.
  const float bound = static_cast<float>(ground_truth.width);
  uint8_t* out = image->data();
  for (size_t i = 0; i < count; ++i) {
    const float g = ground_truth.pixels[i];
    const float r = reconstruction.pixels[i];
    HoleClass hole = kHoleCovered;
    if (!IsEvaluatedTruth(g, max_disparity)) {
      hole = kHoleNoTruth;
    } else if (!IsCovered(r, bound)) {
      // At width 40 a reconstruction of 50 is beyond range, while NaN or an infinity is no value.
      hole = std::isfinite(r) ? kHoleBeyondRange : kHoleNoValue;
    }
    std::memcpy(out + 3 * i, kHoleColors[hole], 3);
  }
}
