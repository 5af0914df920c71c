#ifndef IO_PNG_DISPARITY_WRITER_H_
#define IO_PNG_DISPARITY_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/image_types.h"

// The 16-bit gray PNG maps of the driving benchmarks: a stored value s > 0
// is the disparity s / 256, and 0 is no value (see ReadPngDisparityStream).

// The largest disparity such a file holds, 65535 / 256.
constexpr double kLargestPngDisparity = 65535.0 / 256;

// The stored value of `value` as the benchmarks' own devkit writes it: a
// finite value v > 0 becomes max(1, trunc(v × 256)), anything else (not
// finite, or v ≤ 0) 0. Only for values below 256 (see
// FindValueBeyondPngRange); v × 256 is exact in single precision.
uint16_t DevkitPngValue(float value);

// The index of the first finite value of `image` that is 256 or more, which
// no stored value holds, or image.pixels.size() when there is none.
size_t FindValueBeyondPngRange(const FloatImage& image);

// Writes `values` (width × height, row-major, top row first) as a 16-bit
// gray PNG, no interlacing, libpng's default compression, whole (see
// OpenWholeFile). Returns false when it cannot be written (also for a zero
// width or height, which PNG cannot hold); `path` then keeps what it held.
bool WritePngDisparityValues(const std::string& path, int32_t width,
                             int32_t height,
                             const std::vector<uint16_t>& values);

#endif  // IO_PNG_DISPARITY_WRITER_H_
