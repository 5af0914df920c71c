/*
 * Feeds PNG bytes to ReadPngDisparityImage and checks the decoded floats, the error texts and the
 * memory taken. PngBytes turns a TestPng into the bytes of a file, a test may then cut or alter
 * those bytes, and ReadBytes writes them out again and runs the reader on them. Accepted input is
 * 16-bit gray, where a sample divided by 256 is the disparity and 0 becomes infinity. Refused
 * input must give an exact message, so rewording one in the reader breaks these tests.
 */
#include "io/png_disparity_reader.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <limits>

#include "util/file_util.h"
#include "util/image_util.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct DisparityRead {
  bool is_read = false;
  // No image measures -1 by -1, so the width and height found after a successful read were set by
  // the reader.
  FloatImage image{-1, -1, {}};
  std::string error;
};

// The write is checked with EXPECT_TRUE because gtest's ASSERT macros return without a value and
// do not compile in a function that returns one.
DisparityRead ReadBytes(const std::string& bytes) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("map.png");
  EXPECT_TRUE(WriteFile(path, bytes));
  DisparityRead read;
  read.is_read = ReadPngDisparityImage(path, &read.image, &read.error);
  return read;
}

std::string PngBytes(const TestPng& png) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("map.png");
  EXPECT_TRUE(WriteTestPng(path, png));
  return ReadFile(path);
}

TestPng GrayPng16(uint32_t width, uint32_t height,
                  const std::vector<uint16_t>& samples) {
  TestPng png;
  png.width = width;
  png.height = height;
  png.color_type = PNG_COLOR_TYPE_GRAY;
  png.bit_depth = 16;
  png.samples = samples;
  return png;
}

TEST(ReadPngDisparityImageTest, DividesBy256AndReadsZeroAsNoValue) {
  // 1/256, 65535/256 = 255.99609375 and 12345/256 = 48.22265625 are exact.
  const std::vector<uint16_t> samples = {0, 1, 256, 65535, 32768, 12345};
  const std::vector<float> expected = {
      kInfinity, 0.00390625f, 1.0f, 255.99609375f, 128.0f, 48.22265625f};
  struct Case {
    const char* name;
    bool is_interlaced;
    std::vector<uint16_t> transparency;
  };
  // The last case marks 256 as transparent, a value that also occurs in the samples, so it must
  // still read as 1.0.
  const Case kCases[] = {
      {"plain", false, {}},
      {"interlaced", true, {}},
      {"with a transparent value, which is ignored", false, {256}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TestPng png = GrayPng16(3, 2, samples);
    png.is_interlaced = c.is_interlaced;
    png.transparency = c.transparency;
    const DisparityRead read = ReadBytes(PngBytes(png));
    ASSERT_TRUE(read.is_read) << read.error;
    EXPECT_EQ(3, read.image.width);
    EXPECT_EQ(2, read.image.height);
    EXPECT_EQ(expected, read.image.pixels);
  }
}

TEST(ReadPngDisparityImageTest, InterlacedAndPlainGiveTheSameRows) {
  // 9 × 7 reaches every one of Adam7's passes.
  std::vector<uint16_t> samples;
  // The largest sample is 62 × 1031 = 63922, which still fits 16 bits, so the 63 values all differ
  // and a misplaced pixel shows.
  for (uint16_t i = 0; i < 63; ++i) samples.push_back(i * 1031);
  TestPng png = GrayPng16(9, 7, samples);
  const DisparityRead plain = ReadBytes(PngBytes(png));
  png.is_interlaced = true;
  const DisparityRead interlaced = ReadBytes(PngBytes(png));
  ASSERT_TRUE(plain.is_read) << plain.error;
  ASSERT_TRUE(interlaced.is_read) << interlaced.error;
  EXPECT_EQ(plain.image.pixels, interlaced.image.pixels);
  // Comparing two reads misses an error common to both, so one pixel is checked by value: index 10
  // is 1 × 9 + 1, and 10310 / 256 = 40.2734375.
  EXPECT_EQ(1031.0f * 10 / 256, plain.image.pixels[10]);  // row 1, column 1
}

TEST(ReadPngDisparityImageTest, NamesAnyOtherKindOfPng) {
  struct Case {
    int color_type;
    int bit_depth;
    int channels;
    const char* found;
  };
  const Case kCases[] = {
      {PNG_COLOR_TYPE_GRAY, 8, 1, "an 8-bit gray PNG"},
      {PNG_COLOR_TYPE_GRAY, 1, 1, "a 1-bit gray PNG"},
      {PNG_COLOR_TYPE_GRAY, 4, 1, "a 4-bit gray PNG"},
      {PNG_COLOR_TYPE_GRAY_ALPHA, 16, 2, "a 16-bit gray and alpha PNG"},
      {PNG_COLOR_TYPE_RGB, 8, 3, "an 8-bit RGB PNG"},
      {PNG_COLOR_TYPE_RGB, 16, 3, "a 16-bit RGB PNG"},
      {PNG_COLOR_TYPE_RGB_ALPHA, 16, 4, "a 16-bit RGBA PNG"},
      {PNG_COLOR_TYPE_PALETTE, 8, 1, "an 8-bit palette PNG"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.found);
    TestPng png;
    png.width = 2;
    png.height = 1;
    png.color_type = c.color_type;
    png.bit_depth = c.bit_depth;
    // Two pixels of one row need 2 × channels samples. In the palette case each 1 is an index,
    // which the second of the two palette entries below satisfies.
    png.samples.assign(2 * c.channels, 1);
    png.palette = {0, 0, 0, 9, 9, 9};
    const DisparityRead read = ReadBytes(PngBytes(png));
    EXPECT_FALSE(read.is_read);
    EXPECT_EQ(
        std::string("Found ") + c.found + "; a disparity PNG is 16-bit gray.",
        read.error);
  }
}

TEST(ReadPngDisparityImageTest, RefusesWhatIsNotAWholePng) {
  const std::string valid = PngBytes(GrayPng16(3, 2, {1, 2, 3, 4, 5, 6}));
  std::string bad_crc = valid;
  // The signature takes 8 bytes, the chunk length and type 4 each and the IHDR data 13, so the CRC
  // starts at offset 29.
  bad_crc[29] ^= 1;  // the IHDR CRC
  const char kDamaged[] = "The PNG file is damaged or cut short.";
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  // The two size cases separate two limits: 30000 × 30000 = 900 million stays below 2^31 - 1 and
  // fails against the file's size, while 100000 × 100000 = 10^10 exceeds it.
  const Case kCases[] = {
      {"empty", "", "The file does not start with a PNG signature."},
      {"not a PNG", "Pf\n3 2\n-1\nabcdefghijklmnopqrstuvwx",
       "The file does not start with a PNG signature."},
      {"signature only", valid.substr(0, 8), kDamaged},
      {"cut in the header", valid.substr(0, 20), kDamaged},
      {"bad header CRC", bad_crc, kDamaged},
      {"cut in the image data", valid.substr(0, valid.size() - 20), kDamaged},
      {"a zero width", WithPngHeaderSize(valid, 0, 2), kDamaged},
      {"more pixels than the file can hold",
       WithPngHeaderSize(valid, 30000, 30000),
       "The PNG header declares more pixels than the file can hold."},
      {"more than 2^31 - 1 pixels", WithPngHeaderSize(valid, 100000, 100000),
       "Invalid width or height."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const DisparityRead read = ReadBytes(c.bytes);
    EXPECT_FALSE(read.is_read);
    EXPECT_EQ(c.error, read.error);
    // Capacity, unlike size, also reveals a buffer that was allocated and then emptied.
    EXPECT_EQ(0u, read.image.pixels.capacity());
  }
}

TEST(ReadPngDisparityImageTest, RowsThatNeverComeCostNoMemory) {
  // Samples that do not compress, so that the file may hold 64000 rows by
  // its size; its data ends after 64.
  std::vector<uint16_t> samples;
  uint32_t state = 12345;
  for (int i = 0; i < 64 * 64; ++i) {
    // Unsigned arithmetic wraps at 2^32, so the sequence is the same on each run.
    state = state * 1103515245u + 12345u;
    samples.push_back(static_cast<uint16_t>(state >> 16));
  }
  const std::string bytes =
      WithPngHeaderSize(PngBytes(GrayPng16(64, 64, samples)), 64, 64000);
  const DisparityRead read = ReadBytes(bytes);
  EXPECT_FALSE(read.is_read);
  EXPECT_EQ("The PNG file is damaged or cut short.", read.error);
  // The header declares 64 × 64000 = 4096000 pixels, but the buffer may have room for at most
  // 1048576 floats; reserving the declared size up front would fail here.
  EXPECT_LE(read.image.pixels.capacity(), size_t{1} << 20);
}

TEST(ReadPngDisparityImageTest, NeedsARegularFile) {
  ScratchDirectory scratch;
  FloatImage image;
  std::string error;
  EXPECT_FALSE(
      ReadPngDisparityImage(scratch.File("missing.png"), &image, &error));
  EXPECT_EQ("File cannot be opened.", error);
  const std::string bytes = PngBytes(GrayPng16(1, 1, {256}));
  int ends[2];
  ASSERT_EQ(0, pipe(ends));
  ASSERT_EQ(static_cast<ssize_t>(bytes.size()),
            write(ends[1], bytes.data(), bytes.size()));
  // With the write end closed, a reader that did consume the pipe would meet the end of the data
  // instead of waiting. The pipe holds a valid PNG, so only the kind of file can cause the
  // refusal.
  close(ends[1]);
  EXPECT_FALSE(ReadPngDisparityImage("/dev/fd/" + std::to_string(ends[0]),
                                     &image, &error));
  EXPECT_EQ("Not a regular file.", error);
  close(ends[0]);
}

}  // namespace
