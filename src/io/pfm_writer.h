#ifndef IO_PFM_WRITER_H_
#define IO_PFM_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

// Writes `pixels` (width × height floats, row-major, top row first) as a
// grayscale PFM file at `path`: "Pf", the size line, the scale line (1 for
// big-endian samples, -1 for little-endian) and the rows bottom row first.
// Returns false when the file cannot be written completely.
bool WritePfmImage(const std::string& path, int32_t width, int32_t height,
                   const std::vector<float>& pixels, bool is_big_endian);

#endif  // IO_PFM_WRITER_H_
