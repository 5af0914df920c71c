/*
 * Checks how PNG files of many formats become 8-bit gray pixels, and how the readers report files
 * they refuse. Most tests write a file to a scratch directory and call ReadMask, which passes the
 * expected size to ReadPngGrayImage and gathers the result, the header's size and the pixels.
 * Three outcomes are told apart: a full read, a header with another size, and an unreadable file.
 * ReadPngGrayImageOfAnySize is called directly, as it takes no expected size.
 */
#include "io/png_reader.h"

#include <gtest/gtest.h>
#include <png.h>

#include "util/file_util.h"
#include "util/image_util.h"

namespace {

// The defaults describe a failed read, so a test that expects success cannot pass on values the
// reader never set.
struct MaskRead {
  PngReadResult result = PngReadResult::kUnreadable;
  bool is_read = false;
  uint32_t width = 0;  // stays 0 when the header is not read
  uint32_t height = 0;
  GrayImage pixels;
};

MaskRead ReadMask(const std::string& path, int32_t expected_width,
                  int32_t expected_height) {
  MaskRead read;
  read.result = ReadPngGrayImage(path, expected_width, expected_height,
                                 &read.pixels, &read.width, &read.height);
  // A size mismatch counts as not read here; tests that need to tell it from an unreadable file
  // look at the result itself.
  read.is_read = read.result == PngReadResult::kRead;
  return read;
}

// Repeats each value three times: a gray pixel given as red, green, blue.
std::vector<uint16_t> AsRgb(const std::vector<uint16_t>& gray) {
  std::vector<uint16_t> rgb;
  // Equal red, green and blue let the RGB cases share the expected pixels of the gray cases,
  // whatever weights the conversion uses.
  for (uint16_t value : gray) rgb.insert(rgb.end(), {value, value, value});
  return rgb;
}

// Puts `alpha` after every `channels` samples.
std::vector<uint16_t> WithAlpha(const std::vector<uint16_t>& samples,
                                size_t channels, uint16_t alpha) {
  std::vector<uint16_t> result;
  for (size_t i = 0; i < samples.size(); ++i) {
    result.push_back(samples[i]);
    // The test is on i + 1 so that alpha follows a complete pixel: with 3 channels, {1, 1, 1, 2,
    // 2, 2} and alpha 0 become {1, 1, 1, 0, 2, 2, 2, 0}.
    if ((i + 1) % channels == 0) result.push_back(alpha);
  }
  return result;
}

TEST(ReadPngGrayImageTest, ReadsEveryColourTypeAndBitDepth) {
  // Two rows of three pixels, so a swapped row order or a lost column shows.
  const std::vector<uint16_t> k8 = {0, 10, 128, 200, 254, 255};
  const GrayImage e8 = {0, 10, 128, 200, 254, 255};
  // Each value is the one in k8 times 257, for example 10 × 257 = 2570, so that scaling from 16 to
  // 8 bits gives e8 back exactly.
  const std::vector<uint16_t> k16 = {0, 2570, 32896, 51400, 65278, 65535};
  // Palette: entry i is the gray i × 50.
  std::vector<uint8_t> palette;
  // The highest entry is 5 × 50 = 250, which still fits a byte.
  for (uint8_t i = 0; i < 6; ++i) palette.insert(palette.end(), 3, i * 50);
  const GrayImage palette_gray = {0, 50, 100, 150, 200, 250};
  struct Case {
    const char* name;
    // Samples are given in the file's own depth, and the expected pixels in 8 bits.
    int color_type;
    int bit_depth;
    std::vector<uint16_t> samples;
    GrayImage expected;
    std::vector<uint16_t> transparency;
    bool is_interlaced;
  };
  // Shallow gray is stretched to the full range: 1-bit values are multiplied by 255, 2-bit by 85
  // and 4-bit by 17, so 14 becomes 238. Transparency must leave the gray untouched, whether it
  // comes as an alpha channel (0, 7 and 65535 are tried) or as a tRNS value that matches a sample,
  // such as 128 in k8. Palette cases expect the colour of the entry, not the index.
  const Case kCases[] = {
      {"gray 1-bit",
       PNG_COLOR_TYPE_GRAY,
       1,
       {0, 1, 1, 0, 0, 1},
       {0, 255, 255, 0, 0, 255},
       {},
       false},
      {"gray 2-bit",
       PNG_COLOR_TYPE_GRAY,
       2,
       {0, 1, 2, 3, 2, 1},
       {0, 85, 170, 255, 170, 85},
       {},
       false},
      {"gray 4-bit",
       PNG_COLOR_TYPE_GRAY,
       4,
       {0, 1, 8, 15, 14, 2},
       {0, 17, 136, 255, 238, 34},
       {},
       false},
      {"gray 8-bit", PNG_COLOR_TYPE_GRAY, 8, k8, e8, {}, false},
      {"gray 16-bit", PNG_COLOR_TYPE_GRAY, 16, k16, e8, {}, false},
      {"gray 8-bit with tRNS", PNG_COLOR_TYPE_GRAY, 8, k8, e8, {128}, false},
      {"gray 2-bit with tRNS",
       PNG_COLOR_TYPE_GRAY,
       2,
       {0, 1, 2, 3, 2, 1},
       {0, 85, 170, 255, 170, 85},
       {2},
       false},
      {"gray 16-bit with tRNS",
       PNG_COLOR_TYPE_GRAY,
       16,
       k16,
       e8,
       {2570},
       false},
      {"gray and alpha 8-bit",
       PNG_COLOR_TYPE_GRAY_ALPHA,
       8,
       WithAlpha(k8, 1, 7),
       e8,
       {},
       false},
      {"gray and alpha 16-bit",
       PNG_COLOR_TYPE_GRAY_ALPHA,
       16,
       WithAlpha(k16, 1, 0),
       e8,
       {},
       false},
      {"RGB 8-bit", PNG_COLOR_TYPE_RGB, 8, AsRgb(k8), e8, {}, false},
      {"RGB 16-bit", PNG_COLOR_TYPE_RGB, 16, AsRgb(k16), e8, {}, false},
      {"RGB with tRNS",
       PNG_COLOR_TYPE_RGB,
       8,
       AsRgb(k8),
       e8,
       {10, 10, 10},
       false},
      {"RGB and alpha 8-bit",
       PNG_COLOR_TYPE_RGB_ALPHA,
       8,
       WithAlpha(AsRgb(k8), 3, 0),
       e8,
       {},
       false},
      {"RGB and alpha 16-bit",
       PNG_COLOR_TYPE_RGB_ALPHA,
       16,
       WithAlpha(AsRgb(k16), 3, 65535),
       e8,
       {},
       false},
      {"palette 8-bit",
       PNG_COLOR_TYPE_PALETTE,
       8,
       {0, 1, 2, 3, 4, 5},
       palette_gray,
       {},
       false},
      {"palette 4-bit",
       PNG_COLOR_TYPE_PALETTE,
       4,
       {0, 1, 2, 3, 4, 5},
       palette_gray,
       {},
       false},
      {"palette 1-bit",
       PNG_COLOR_TYPE_PALETTE,
       1,
       {0, 1, 1, 0, 1, 0},
       {0, 50, 50, 0, 50, 0},
       {},
       false},
      {"palette with tRNS",
       PNG_COLOR_TYPE_PALETTE,
       8,
       {0, 1, 2, 3, 4, 5},
       palette_gray,
       {0, 128, 255},
       false},
      {"interlaced gray", PNG_COLOR_TYPE_GRAY, 8, k8, e8, {}, true},
      {"interlaced RGB 16-bit",
       PNG_COLOR_TYPE_RGB,
       16,
       AsRgb(k16),
       e8,
       {},
       true},
  };
  ScratchDirectory scratch;
  const std::string path = scratch.File("mask.png");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TestPng png;
    png.width = 3;
    png.height = 2;
    png.color_type = c.color_type;
    png.bit_depth = c.bit_depth;
    png.samples = c.samples;
    // Given in every case, though only the palette cases have samples that are indices into it.
    png.palette = palette;
    png.transparency = c.transparency;
    png.is_interlaced = c.is_interlaced;
    // Each case overwrites the same file, so a failed write must end the test; otherwise the
    // previous case's image would be read.
    ASSERT_TRUE(WriteTestPng(path, png));
    const MaskRead read = ReadMask(path, 3, 2);
    ASSERT_TRUE(read.is_read);
    EXPECT_EQ(3u, read.width);
    EXPECT_EQ(2u, read.height);
    EXPECT_EQ(c.expected, read.pixels);
  }
}

// Only the order of the three weights is fixed, not their values, so other weights pass as long as
// green stays above red and red above blue.
TEST(ReadPngGrayImageTest, WeighsGreenAboveRedAboveBlue) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("mask.png");
  TestPng png;
  png.width = 3;
  png.height = 1;
  png.color_type = PNG_COLOR_TYPE_RGB;
  // One pixel each of pure red, green and blue, which become pixels 0, 1 and 2 below.
  png.samples = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  ASSERT_TRUE(WriteTestPng(path, png));
  const MaskRead read = ReadMask(path, 3, 1);
  ASSERT_TRUE(read.is_read);
  // Guards the indexing that follows.
  ASSERT_EQ(3u, read.pixels.size());
  EXPECT_GT(read.pixels[1], read.pixels[0]);
  EXPECT_GT(read.pixels[0], read.pixels[2]);
}

TEST(ReadPngGrayImageTest, StopsAtAnotherSizeWithoutReadingPixels) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("mask.png");
  ASSERT_TRUE(WriteGrayPng(path, 3, 2, {1, 2, 3, 4, 5, 6}));
  const struct {
    int32_t width;
    // The size 2 × 3 has the same six pixels as the file's 3 × 2, so comparing pixel counts alone
    // would wrongly accept it.
    int32_t height;
  } kExpectedSizes[] = {{2, 3}, {3, 1}, {4, 2}, {0, 0}};
  for (const auto& size : kExpectedSizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" +
                 std::to_string(size.height));
    const MaskRead read = ReadMask(path, size.width, size.height);
    EXPECT_EQ(PngReadResult::kOtherSize, read.result);
    // The size reported is the one in the header, not the one asked for, so a caller can name
    // both.
    EXPECT_EQ(3u, read.width);
    EXPECT_EQ(2u, read.height);
    EXPECT_TRUE(read.pixels.empty());
  }
}

TEST(ReadPngGrayImageTest, HugeDeclaredSizeCostsNoMemory) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("mask.png");
  ASSERT_TRUE(WriteGrayPng(path, 3, 2, {1, 2, 3, 4, 5, 6}));
  // Only the header changes; the file still holds the data of six pixels. At the declared size it
  // would need 10^10 bytes of gray.
  ASSERT_TRUE(
      WriteFile(path, WithPngHeaderSize(ReadFile(path), 100000, 100000)));
  const MaskRead read = ReadMask(path, 3, 2);
  EXPECT_EQ(PngReadResult::kOtherSize, read.result);
  EXPECT_EQ(100000u, read.width);
  // A capacity of 0 shows that the size was compared before a pixel buffer was allocated.
  EXPECT_EQ(0u, read.pixels.capacity());
}

TEST(ReadPngGrayImageOfAnySizeTest, TakesTheSizeOfTheHeader) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("mask.png");
  ASSERT_TRUE(WriteGrayPng(path, 3, 2, {0, 1, 2, 253, 254, 255}));
  // The same variables serve all three calls. After the failed ones only the result is checked, so
  // nothing here fixes what they hold then.
  GrayImage pixels;
  uint32_t width = 0;
  uint32_t height = 0;
  ASSERT_EQ(PngReadResult::kRead,
            ReadPngGrayImageOfAnySize(path, InputOpening::kRegularFile, &pixels,
                                      &width, &height));
  EXPECT_EQ(3u, width);
  EXPECT_EQ(2u, height);
  EXPECT_EQ((GrayImage{0, 1, 2, 253, 254, 255}), pixels);
  // The signature and the IHDR chunk take 8 + 25 = 33 bytes, so 40 bytes keep a whole header and
  // break off in the next chunk.
  ASSERT_TRUE(WriteFile(path, ReadFile(path).substr(0, 40)));
  EXPECT_EQ(PngReadResult::kUnreadable,
            ReadPngGrayImageOfAnySize(path, InputOpening::kRegularFile, &pixels,
                                      &width, &height));
  EXPECT_EQ(PngReadResult::kUnreadable,
            ReadPngGrayImageOfAnySize(scratch.File("missing.png"),
                                      InputOpening::kRegularFile, &pixels,
                                      &width, &height));
}

TEST(ReadPngGrayImageTest, RefusesWhatIsNotAWholePng) {
  ScratchDirectory scratch;
  const std::string valid_path = scratch.File("valid.png");
  ASSERT_TRUE(WriteGrayPng(valid_path, 3, 2, {1, 2, 3, 4, 5, 6}));
  const std::string valid = ReadFile(valid_path);
  std::string bad_crc = valid;
  // Offset 29 follows 8 signature bytes, 4 of length, 4 of type and 13 of header data.
  bad_crc[29] ^= 1;  // the IHDR CRC
  struct Case {
    const char* name;
    std::string bytes;
    // Tells whether the damage lies behind the header, in which case the width is reported
    // although the read fails.
    bool is_header_read;
  };
  // Seven bytes are one short of a signature. Twenty bytes end right after the width field, yet no
  // width may be reported, since the header is incomplete. Dropping the last 20 bytes removes the
  // 12-byte IEND chunk and 8 bytes before it, which leaves the header intact.
  const Case kCases[] = {
      {"empty", "", false},
      {"shorter than a signature", valid.substr(0, 7), false},
      {"not a PNG", "Pf\n3 2\n-1\nabcdefghijklmnopqrstuvwx", false},
      {"signature only", valid.substr(0, 8), false},
      {"cut in the header", valid.substr(0, 20), false},
      {"bad header CRC", bad_crc, false},
      {"cut before the end of the image data",
       valid.substr(0, valid.size() - 20), true},
  };
  const std::string path = scratch.File("mask.png");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFile(path, c.bytes));
    const MaskRead read = ReadMask(path, 3, 2);
    EXPECT_EQ(PngReadResult::kUnreadable, read.result);
    EXPECT_EQ(c.is_header_read ? 3u : 0u, read.width);
  }
  EXPECT_EQ(PngReadResult::kUnreadable,
            ReadMask(scratch.File("missing.png"), 3, 2).result);
}

}  // namespace
