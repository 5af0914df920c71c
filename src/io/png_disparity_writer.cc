/*
 * Converts disparities to stored 16-bit values and writes them as a PNG that is committed only
 * once it is fully written. FindValueBeyondPngRange belongs before DevkitPngValue, whose cast does
 * not clamp.
 */
#include "io/png_disparity_writer.h"

#include <png.h>

#include <cmath>
#include <cstdio>

#include "io/png_writer.h"
#include "io/whole_file.h"

uint16_t DevkitPngValue(float value) {
  if (!std::isfinite(value) || !(value > 0)) return 0;
  const float scaled = std::trunc(value * 256.0f);
  // 0.001 scales to 0.256 and truncates to 0, which would mean no value, so it is stored as 1.
  return scaled < 1 ? 1 : static_cast<uint16_t>(scaled);
}

size_t FindValueBeyondPngRange(const FloatImage& image) {
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const float value = image.pixels[i];
    if (std::isfinite(value) && value >= 256) return i;
  }
  return image.pixels.size();
}

bool WritePngDisparityValues(const std::string& path, int32_t width,
                             int32_t height,
                             const std::vector<uint16_t>& values) {
  if (width <= 0 || height <= 0) return false;
  std::vector<png_byte> bytes(2 * values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    // PNG wants the high byte first, whatever the machine's order: 384 becomes 1, 128.
    bytes[2 * i] = static_cast<png_byte>(values[i] >> 8);
    bytes[2 * i + 1] = static_cast<png_byte>(values[i] & 0xFF);
  }
  WholeFile whole;
  if (!OpenWholeFile(path, &whole)) return false;
  if (!WriteOpenPng(whole.file, width, height, 16, false, bytes.data(),
                    PngCompression::kDefault)) {
    AbandonWholeFile(&whole);
    return false;
  }
  return CommitWholeFile(&whole);
}
