#ifndef VISUALIZATION_BAD_PIXEL_IMAGES_H_
#define VISUALIZATION_BAD_PIXEL_IMAGES_H_

#include <cstdint>
#include <vector>

#include "evaluation/evaluation_types.h"
#include "io/image_types.h"

// The colour (red, green, blue) of each PixelLabel, indexed by its value:
// kGood white, kBadOccluded grey (128), kBadNonOccluded black, kExcluded
// blue.
constexpr int kLabelCount = 4;
constexpr uint8_t kLabelColors[kLabelCount][3] = {
    {255, 255, 255},  // kGood
    {128, 128, 128},  // kBadOccluded
    {0, 0, 0},        // kBadNonOccluded
    {0, 0, 255},      // kExcluded
};

// Paints each label of `labels` into the three bytes of its pixel in `image`
// in the colours of kLabelColors. Any other value leaves its pixel as it
// was. `image` holds at least three bytes per label.
void PaintLabels(const std::vector<PixelLabel>& labels, RgbImage* image);

#endif  // VISUALIZATION_BAD_PIXEL_IMAGES_H_
