#ifndef IO_PNG_WRITER_H_
#define IO_PNG_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

// Writes an 8-bit PNG file at `path`, replacing any file there: RGB (colour
// type 2) when `is_color` is set, else gray (colour type 0); no interlacing,
// libpng's default compression and filtering.
//
// `pixels` holds at least width × height × channels bytes, row-major with the
// top row first; with colour each pixel is red, green, blue.
//
// Returns true when the whole file was written and closed. On any failure
// (the file cannot be created, a zero width or height, a write error) returns
// false, and a file that was opened is removed again, so no truncated image
// is left under `path`.
bool WritePngImage(const std::string& path, int32_t width, int32_t height,
                   bool is_color, const std::vector<uint8_t>& pixels);

#endif  // IO_PNG_WRITER_H_
