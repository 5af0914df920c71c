#ifndef IO_PNG_COLOR_READER_H_
#define IO_PNG_COLOR_READER_H_

#include <cstdint>
#include <string>

#include "io/image_types.h"

// Reads the PNG file at `path`, of any colour type, bit depth (1 to 16)
// and interlace method, in colour: three 8-bit samples per pixel. Gray is
// repeated in the three channels, a palette looked up, 16-bit samples
// scaled to 8 bits with rounding, and transparency dropped (the colour
// under it is kept). Unlike the mask reader, colour is never turned into
// gray.
//
// A header that declares more than `max_pixels` pixels, or more than the
// file could hold once inflated, is refused before any pixel memory is
// allocated. Returns false with a one-line reason in `error` (those of
// file_reading.h and png_reading.h, as the map readers give them); `image`
// is then left in an unspecified state. libpng prints nothing.
bool ReadPngColorImage(const std::string& path, int64_t max_pixels,
                       ColorImage* image, std::string* error);

#endif  // IO_PNG_COLOR_READER_H_
