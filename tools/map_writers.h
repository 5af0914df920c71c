#ifndef TOOLS_MAP_WRITERS_H_
#define TOOLS_MAP_WRITERS_H_

#include <string>

#include "io/image_types.h"

// Writers of the map formats that disparity-eval-batch reads besides PFM,
// for the generated examples and the tests. Each writes its file whole (see
// OpenWholeFile) and returns false when it cannot be written.

// Writes `image` as a 16-bit gray PNG the way the driving benchmarks store
// disparities: each value times 256, rounded to the nearest whole number
// and kept within 1 to 65535; a value that is not finite or not above 0 is
// written as 0, "no value".
bool WritePngDisparityImage(const std::string& path, const FloatImage& image);

// Writes `image` as a NumPy file (format version 1.0) of little-endian
// float32 in C order, shape (height, width), as numpy.save writes it.
bool WriteNpyImage(const std::string& path, const FloatImage& image);

#endif  // TOOLS_MAP_WRITERS_H_
