#ifndef IO_IMAGE_TYPES_H_
#define IO_IMAGE_TYPES_H_

#include <cstdint>
#include <vector>

#include "io/pixel_allocator.h"

// A disparity map: width × height floats, row-major, top row first, so element
// y × width + x is column x of row y. A pixel without a value holds a
// non-finite float. Growing `pixels` leaves the new samples uninitialised.
struct FloatImage {
  int32_t width = 0;
  int32_t height = 0;
  FloatPixels pixels;
};

// One 8-bit gray value per pixel, row-major, top row first. Its size is that
// of the maps it goes with. Growing it leaves the new values uninitialised,
// as a reader fills them at once.
using GrayImage = std::vector<uint8_t, PixelAllocator<uint8_t>>;

// Three bytes per pixel (red, green, blue), row-major, top row first.
using RgbImage = std::vector<uint8_t>;

// A colour picture that carries its size: an input image shown beside the
// maps, not one drawn from them.
struct ColorImage {
  int32_t width = 0;
  int32_t height = 0;
  RgbImage pixels;
};

#endif  // IO_IMAGE_TYPES_H_
