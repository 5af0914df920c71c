#ifndef VISUALIZATION_RECONSTRUCTION_IMAGE_H_
#define VISUALIZATION_RECONSTRUCTION_IMAGE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "io/image_types.h"

constexpr int kColorMapBinCount = 7;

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
void ColorizeDisparities(const std::vector<float>& disparities, float lower_end,
                         float upper_end, RgbImage* image);

// Colours `disparities` (width × height, top row first) on the given range and
// writes the image as `file_name` into `directory`. When the file cannot be
// written, its path is appended to `failed_paths`.
void WriteDisparityImage(int32_t width, int32_t height,
                         const std::vector<float>& disparities, float lower_end,
                         float upper_end, const std::string& directory,
                         const std::string& file_name,
                         std::vector<std::string>* failed_paths);

// WriteDisparityImage as "reconstruction.png".
void WriteReconstructionImage(int32_t width, int32_t height,
                              const std::vector<float>& disparities,
                              float lower_end, float upper_end,
                              const std::string& directory,
                              std::vector<std::string>* failed_paths);

#endif  // VISUALIZATION_RECONSTRUCTION_IMAGE_H_
