#ifndef IO_PNG_READER_H_
#define IO_PNG_READER_H_

#include <cstdint>
#include <string>
#include <vector>

// Reads the PNG file at `path`, of any colour type, bit depth and interlace
// method, as one 8-bit gray value per pixel. Transparency is dropped; colour
// is turned into gray with libpng's default weights.
//
// `width` and `height` receive the size from the PNG header as soon as it is
// read; both stay 0 when no header can be read (a PNG is never 0 wide). When
// that size is not `expected_width` × `expected_height`, the call returns
// false right there, before any pixel memory is allocated.
//
// On success `pixels` holds exactly width × height bytes, row-major, top row
// first. On failure, `pixels` may hold partial results. libpng's default
// handlers print its own diagnostics on standard error.
bool ReadPngGrayImage(const std::string& path, int32_t expected_width,
                      int32_t expected_height, uint32_t* width,
                      uint32_t* height, std::vector<uint8_t>* pixels);

#endif  // IO_PNG_READER_H_
