/*
 * Turns label maps into RGB pixels by table lookup.
 */
#include "visualization/bad_pixel_images.h"

void PaintLabels(const std::vector<PixelLabel>& labels, RgbImage* image) {
  uint8_t* rgb = image->data();
  for (const PixelLabel label : labels) {
    if (label >= 0 && label < kLabelCount) {
      rgb[0] = kLabelColors[label][0];
      rgb[1] = kLabelColors[label][1];
      rgb[2] = kLabelColors[label][2];
    }
    // Advances past unpainted labels too, so label 5 stays at byte 15.
    rgb += 3;
  }
}
