#ifndef IO_PNG_DISPARITY_READER_H_
#define IO_PNG_DISPARITY_READER_H_

#include <cstdint>
#include <cstdio>
#include <string>

#include "io/image_types.h"

// Reads a disparity map stored as the driving benchmarks store it: a 16-bit
// gray PNG (interlaced or not) whose value v gives the disparity v ÷ 256,
// exactly, in single precision; v = 0 means no value and is read as
// +infinity. Transparency and other chunks are ignored.
//
// On success fills `image` (width × height floats, row-major, top row
// first) and leaves `error` alone. On failure returns false with one reason
// in `error`; another kind of PNG is named in it ("Found an 8-bit RGB PNG;
// a disparity PNG is 16-bit gray."). `image` may then hold partial results.
//
// libpng's diagnostics are not printed. The file must be a regular file.
// Compressed data expands at most 1032 times, so a header that declares more
// pixels than that is refused before any pixel memory is allocated; the rows of
// a map that is not interlaced are then taken in as they decode, so a header
// that claims more rows than the data holds costs no more than the rows really
// there.
bool ReadPngDisparityImage(const std::string& path, FloatImage* image,
                           std::string* error);

// The same, but a header that declares more than `max_pixels` pixels is
// refused before any pixel memory is allocated, with the reason "More pixels
// than the limit of N.".
bool ReadPngDisparityImage(const std::string& path, int64_t max_pixels,
                           FloatImage* image, std::string* error);

// The same from an open file, starting at its current position, which the
// caller closes.
bool ReadPngDisparityStream(std::FILE* file, int64_t max_pixels,
                            FloatImage* image, std::string* error);

#endif  // IO_PNG_DISPARITY_READER_H_
