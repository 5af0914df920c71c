#ifndef VISUALIZATION_RECONSTRUCTION_IMAGE_H_
#define VISUALIZATION_RECONSTRUCTION_IMAGE_H_

#include <cstddef>
#include <vector>

#include "io/image_types.h"

// The colour map runs through eight control colours, each bin blending one
// into the next: red, green and blue of each, then the width of each bin in
// thousandths of the range.
constexpr int kColorMapBinCount = 7;
constexpr int kControlColorCount = kColorMapBinCount + 1;
constexpr float kControlColors[kControlColorCount][3] = {
    {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1},
    {0, 1, 0}, {0, 1, 1}, {1, 1, 0}, {1, 1, 1}};
constexpr int kBinWeights[kColorMapBinCount] = {114, 185, 114, 174,
                                                114, 185, 114};

// The lower bound of each bin of the colour map (bounds[7] closes bin 6) and
// the scale that stretches each bin over 0 to 1, in single precision.
struct ColorMapBins {
  float bounds[kColorMapBinCount + 1];
  float scales[kColorMapBinCount];
};

// Derives the bins from the weights of the eight control colours (black,
// blue, red, magenta, green, cyan, yellow, white), as running float sums.
ColorMapBins ComputeColorMapBins();

// Colours every disparity by its place between `lower_end` and `upper_end`:
// three bytes (red, green, blue) per disparity, in the order given, into
// `image`, which is resized. NaN and values at or above the upper end are
// white, values at or below the lower end black.
void ColorizeDisparities(const float* disparities, size_t count,
                         float lower_end, float upper_end, RgbImage* image);

inline void ColorizeDisparities(const std::vector<float>& disparities,
                                float lower_end, float upper_end,
                                RgbImage* image) {
  ColorizeDisparities(disparities.data(), disparities.size(), lower_end,
                      upper_end, image);
}

inline void ColorizeDisparities(const FloatPixels& disparities, float lower_end,
                                float upper_end, RgbImage* image) {
  ColorizeDisparities(disparities.data(), disparities.size(), lower_end,
                      upper_end, image);
}

#endif  // VISUALIZATION_RECONSTRUCTION_IMAGE_H_
