#ifndef IO_PFM_WRITER_H_
#define IO_PFM_WRITER_H_

#include <string>

#include "io/image_types.h"

// Writes `image` (width × height floats, row-major, top row first) as a
// grayscale PFM file at `path`: "Pf", the size line, the scale line (1 for
// big-endian samples, -1 for little-endian) and the rows bottom row first.
// The file is written whole (see OpenWholeFile). Returns false when it
// cannot be written completely; `path` then keeps what it held.
bool WritePfmImage(const std::string& path, const FloatImage& image,
                   bool is_big_endian);

#endif  // IO_PFM_WRITER_H_
