/*
 * Converts each pixel to a 16-bit code in a buffer, then passes that to the PNG writer and returns
 * its result.
 */
#include "tools/map_writers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "io/png_disparity_writer.h"

namespace {

uint16_t StoredValue(float value) {
  if (!std::isfinite(value) || !(value > 0)) return 0;
  const double scaled = std::round(static_cast<double>(value) * 256);
  // Without the floor of 1, a disparity of 0.001 (0.256 scaled) would round to 0, "no value".
  return static_cast<uint16_t>(std::min(65535.0, std::max(1.0, scaled)));
}

}  // namespace

bool WritePngDisparityImage(const std::string& path, const FloatImage& image) {
  std::vector<uint16_t> values(image.pixels.size());
  for (size_t i = 0; i < values.size(); ++i) {
    values[i] = StoredValue(image.pixels[i]);
  }
  return WritePngDisparityValues(path, image.width, image.height, values);
}
