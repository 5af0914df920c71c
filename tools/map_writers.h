#ifndef TOOLS_MAP_WRITERS_H_
#define TOOLS_MAP_WRITERS_H_

#include <string>

#include "io/image_types.h"
#include "io/npy_writer.h"

// Writers of the map formats that disparity-eval-batch reads besides PFM,
// for the generated examples and the tests. Each writes its file whole (see
// OpenWholeFile) and returns false when it cannot be written. The NumPy
// writer is the library's (io/npy_writer.h).

// Writes `image` as a 16-bit gray PNG the way the examples have always
// stored disparities: each value times 256, rounded to the nearest whole
// number and kept within 1 to 65535; a value that is not finite or not
// above 0 is written as 0, "no value". (write_map truncates instead, as the
// driving benchmarks' devkit does; see DevkitPngValue.)
bool WritePngDisparityImage(const std::string& path, const FloatImage& image);

#endif  // TOOLS_MAP_WRITERS_H_
