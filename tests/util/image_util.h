#ifndef UTIL_IMAGE_UTIL_H_
#define UTIL_IMAGE_UTIL_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "io/pixel_allocator.h"

// The header of a grayscale PFM file: "Pf", the size line, the scale line.
// A map's samples compared with a list of expected values, as EXPECT_EQ
// compares them; found through the allocator's namespace.
inline bool operator==(const std::vector<float>& expected,
                       const FloatPixels& pixels) {
  return std::equal(expected.begin(), expected.end(), pixels.begin(),
                    pixels.end());
}

std::string PfmHeader(int32_t width, int32_t height, const char* scale);

// The samples of `pixels` (row-major, top row first) as a PFM stores them:
// bottom row first, in the given byte order.
std::string PfmSamples(int32_t width, const std::vector<float>& pixels,
                       bool is_big_endian);

// A whole little-endian PFM file.
std::string PfmFile(int32_t width, int32_t height,
                    const std::vector<float>& pixels);

// What a test PNG holds. `samples` has one value per channel and pixel of
// the colour type, row-major, each below 2^bit_depth; a palette image has one
// index per pixel into `palette` (RGB triples).
struct TestPng {
  uint32_t width = 0;
  uint32_t height = 0;
  int color_type = 0;  // PNG_COLOR_TYPE_*
  int bit_depth = 8;
  std::vector<uint16_t> samples;
  std::vector<uint8_t> palette;
  // For a palette image: alpha per palette entry. For gray or RGB: the
  // colour (one or three samples) that counts as transparent.
  std::vector<uint16_t> transparency;
  bool is_interlaced = false;
};

bool WriteTestPng(const std::string& path, const TestPng& png);

// An 8-bit gray PNG of the given bytes (row-major, top row first).
bool WriteGrayPng(const std::string& path, uint32_t width, uint32_t height,
                  const std::vector<uint8_t>& bytes);
// The same from a mask as the readers hold it.
template <typename Allocator>
bool WriteGrayPng(const std::string& path, uint32_t width, uint32_t height,
                  const std::vector<uint8_t, Allocator>& bytes) {
  return WriteGrayPng(path, width, height,
                      std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// The bytes of a PNG file with another size in its IHDR chunk, whose CRC is
// made to match.
std::string WithPngHeaderSize(std::string bytes, uint32_t width,
                              uint32_t height);

// The bytes of a PNG file with one more chunk right after IHDR, its length
// and CRC made to match.
std::string WithPngChunkAfterHeader(const std::string& bytes,
                                    const std::string& type,
                                    const std::string& data);

// A zlib stream of `size` zero bytes: a few hundred times smaller.
std::string CompressedZeros(size_t size);

// A PNG as stored, decoded without transformations.
struct DecodedPng {
  uint32_t width = 0;
  uint32_t height = 0;
  int bit_depth = 0;
  int color_type = 0;
  int interlace_method = 0;
  std::vector<uint8_t> bytes;  // the rows, top row first
};

bool DecodePng(const std::string& path, DecodedPng* png);

// Whether the PNG at `path` decodes, without transformations, to 8-bit
// samples without interlacing, of the given size and colour type
// (PNG_COLOR_TYPE_*), holding `bytes` (the rows, top row first); when not,
// the failure says what differs.
::testing::AssertionResult PngHolds(const std::string& path, uint32_t width,
                                    uint32_t height, int color_type,
                                    const std::vector<uint8_t>& bytes);

#endif  // UTIL_IMAGE_UTIL_H_
