#ifndef IO_NPY_READER_H_
#define IO_NPY_READER_H_

#include <cstdint>
#include <cstdio>
#include <string>

#include "io/image_types.h"

// Reads a NumPy array file (".npy", format version 1.0, 2.0 or 3.0) that
// holds a 2-D array of float16, float32 or float64 in either byte order, in
// C (row-major) or Fortran (column-major) order. The shape is (height,
// width) with row 0 the top row, as NumPy holds an image.
//
// Every value becomes the float that the map holds:
//  - float32 as stored, bit for bit;
//  - float16 exactly: every half value, infinities and NaN alike, is a
//    float;
//  - float64 rounded to the nearest float, ties to the even one: a
//    magnitude of 2^128 - 2^103 or more overflows to an infinity of its
//    sign, one too small for the smallest subnormal float becomes a zero of
//    its sign, infinities stay, and NaN stays NaN (a pixel without a value).
//
// On success fills `image` (width × height floats, row-major, top row
// first) and leaves `error` alone. On failure returns false with one reason
// in `error`, such as "The NumPy array has 3 dimensions; a 2-D map is
// needed."; `image` may then hold partial results.
//
// The file must be a regular file. A header that declares more data than
// the file holds is refused before the pixels are allocated, and the header
// itself is at most 65536 bytes.
bool ReadNpyImage(const std::string& path, FloatImage* image,
                  std::string* error);

// The same, but a header that declares more than `max_pixels` pixels is
// refused before the pixels are allocated, with the reason "More pixels than
// the limit of N.".
bool ReadNpyImage(const std::string& path, int64_t max_pixels,
                  FloatImage* image, std::string* error);

// The same from an open file, starting at its current position, which the
// caller closes.
bool ReadNpyStream(std::FILE* file, int64_t max_pixels, FloatImage* image,
                   std::string* error);

#endif  // IO_NPY_READER_H_
