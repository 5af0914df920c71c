#ifndef IO_PFM_READER_H_
#define IO_PFM_READER_H_

#include <cstdint>
#include <cstdio>
#include <string>

#include "io/image_types.h"

// Reads the grayscale PFM file (format code "Pf") at `path`.
//
// On success fills `image`: its width and height (both zero or more, their
// product at most 2^31 - 1) and exactly width × height floats in host byte
// order, row-major with the top row first; `error` is left as it was.
//
// On failure returns false and sets `error` to one fixed reason, such as
// "Format code is not Pf." or "Cannot read image content."; `image` may then
// hold partial results and is not to be used.
//
// A header that declares more samples than the file holds is refused before
// the pixels are allocated.
bool ReadPfmImage(const std::string& path, FloatImage* image,
                  std::string* error);

// The same, but a header that declares more than `max_pixels` pixels is
// refused, before the pixels are allocated, with the reason
// "More pixels than the limit of N.".
bool ReadPfmImage(const std::string& path, int64_t max_pixels,
                  FloatImage* image, std::string* error);

// The same from an open file, starting at its current position, which the
// caller closes.
bool ReadPfmStream(std::FILE* file, int64_t max_pixels, FloatImage* image,
                   std::string* error);

#endif  // IO_PFM_READER_H_
