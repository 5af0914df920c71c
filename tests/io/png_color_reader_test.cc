/*
 * Checks that ReadPngColorImage turns any colour type of PNG into rows of 8-bit RGB, top row
 * first, and refuses other input with a stated reason. The first two tests write small images,
 * read them back and compare the pixels. The last one spoils a valid file in several ways and
 * compares the reason with the constants that the readers share. The second argument of the reader
 * is the largest number of pixels it may accept.
 */
#include "io/png_color_reader.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "io/file_reading.h"
#include "io/png_reading.h"
#include "util/file_util.h"
#include "util/image_util.h"

namespace {

// A PNG two pixels wide and one high.
TestPng TwoPixels(int color_type, int bit_depth, std::vector<uint16_t> samples,
                  std::vector<uint8_t> palette = {},
                  std::vector<uint16_t> transparency = {},
                  bool is_interlaced = false) {
  // The samples run channel by channel within each pixel, so two RGB pixels take six values and
  // two gray pixels with alpha take four. For a palette image they are indices into the triples of
  // the palette.
  TestPng png;
  png.width = 2;
  png.height = 1;
  png.color_type = color_type;
  png.bit_depth = bit_depth;
  png.samples = samples;
  png.palette = palette;
  png.transparency = transparency;
  png.is_interlaced = is_interlaced;
  return png;
}

// Each kind of PNG, two pixels wide and one high, and the colours it must
// give: every colour type at its bit depths, a palette, transparency
// dropped and interlacing.
TEST(ReadPngColorImageTest, ReadsEveryColourTypeAndBitDepthInColour) {
  struct Case {
    const char* name;
    TestPng png;
    RgbImage expected;
  };
  // Shallow gray is stretched to the full range: 3 of 15 becomes 3 × 17 = 51. Alpha is dropped and
  // never blended in, so a pixel with alpha 0 keeps its colour. The palette case uses the indices
  // 1, 0, so its second triple comes out first. For 0x00ff, rounding gives 1 where keeping just
  // the high byte would give 0.
  const Case kCases[] = {
      {"gray 1-bit",
       TwoPixels(PNG_COLOR_TYPE_GRAY, 1, {0, 1}),
       {0, 0, 0, 255, 255, 255}},
      {"gray 4-bit",
       TwoPixels(PNG_COLOR_TYPE_GRAY, 4, {3, 15}),
       {51, 51, 51, 255, 255, 255}},
      {"gray 8-bit",
       TwoPixels(PNG_COLOR_TYPE_GRAY, 8, {7, 200}),
       {7, 7, 7, 200, 200, 200}},
      // 16-bit samples are scaled with rounding, (v × 255 + 32895) >> 16:
      // 0x8080 is 128, 0x00ff 1.
      {"gray 16-bit",
       TwoPixels(PNG_COLOR_TYPE_GRAY, 16, {0x8080, 0x00ff}),
       {128, 128, 128, 1, 1, 1}},
      {"gray and alpha",
       TwoPixels(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {9, 0, 90, 255}),
       {9, 9, 9, 90, 90, 90}},
      {"rgb 8-bit",
       TwoPixels(PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 250, 128, 0}),
       {1, 2, 3, 250, 128, 0}},
      {"rgb 16-bit",
       TwoPixels(PNG_COLOR_TYPE_RGB, 16,
                 {0xffff, 0, 0x0101, 0x1234, 0x5678, 0x9abc}),
       {255, 0, 1, 18, 86, 154}},
      {"rgba 8-bit",
       TwoPixels(PNG_COLOR_TYPE_RGB_ALPHA, 8, {10, 20, 30, 0, 40, 50, 60, 128}),
       {10, 20, 30, 40, 50, 60}},
      {"palette with transparency",
       TwoPixels(PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, {5, 6, 7, 200, 100, 50},
                 {0, 255}),
       {200, 100, 50, 5, 6, 7}},
      {"rgb with a transparent colour",
       TwoPixels(PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}, {}, {1, 2, 3}),
       {1, 2, 3, 4, 5, 6}},
      {"interlaced",
       TwoPixels(PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}, {}, {}, true),
       {1, 2, 3, 4, 5, 6}},
  };
  ScratchDirectory scratch;
  const std::string path = scratch.File("image.png");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteTestPng(path, c.png));
    ColorImage image;
    std::string error;
    ASSERT_TRUE(ReadPngColorImage(path, 100, &image, &error)) << error;
    EXPECT_EQ(2, image.width);
    EXPECT_EQ(1, image.height);
    EXPECT_EQ(c.expected, image.pixels);
  }
}

TEST(ReadPngColorImageTest, KeepsRowsTopFirst) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("image.png");
  // Three rows of different gray show any flip, and each gray value must come back in all three
  // channels.
  ASSERT_TRUE(WriteGrayPng(path, 1, 3, {10, 20, 30}));
  ColorImage image;
  std::string error;
  ASSERT_TRUE(ReadPngColorImage(path, 100, &image, &error)) << error;
  EXPECT_EQ(1, image.width);
  EXPECT_EQ(3, image.height);
  EXPECT_EQ(RgbImage({10, 10, 10, 20, 20, 20, 30, 30, 30}), image.pixels);
}

// A valid file broken in one way, and the reason each gives; the size
// checks come before any pixel memory.
TEST(ReadPngColorImageTest, RefusesWhatIsNoWholePngWithItsReason) {
  ScratchDirectory scratch;
  const std::string valid = scratch.File("valid.png");
  ASSERT_TRUE(WriteGrayPng(valid, 4, 3, std::vector<uint8_t>(12, 9)));
  const std::string bytes = ReadFile(valid);
  struct Case {
    const char* name;
    std::string bytes;
    int64_t max_pixels;
    std::string reason;
  };
  // A PNG ends with a 12-byte IEND chunk, so cutting 20 bytes also takes 8 from the chunk before
  // it, while the signature stays intact. The valid image has 4 × 3 = 12 pixels, one more than the
  // limit of 11. The claimed 40000 × 40000 = 1600000000 pixels are within kMaxMapPixels, so there
  // the small size of the file must give the refusal.
  const Case kCases[] = {
      {"empty", "", 100, kNotPngReason},
      {"not a PNG", "P5\n4 3\n255\n", 100, kNotPngReason},
      {"cut in its data", bytes.substr(0, bytes.size() - 20), 100,
       kDamagedPngReason},
      {"more pixels than allowed", bytes, 11, PixelLimitReason(11)},
      {"a size the file cannot hold", WithPngHeaderSize(bytes, 40000, 40000),
       kMaxMapPixels, kPngTooLargeReason},
  };
  const std::string path = scratch.File("image.png");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFile(path, c.bytes));
    ColorImage image;
    std::string error;
    EXPECT_FALSE(ReadPngColorImage(path, c.max_pixels, &image, &error));
    EXPECT_EQ(c.reason, error);
  }
  ColorImage image;
  std::string error;
  EXPECT_FALSE(
      ReadPngColorImage(scratch.File("none.png"), 100, &image, &error));
  EXPECT_EQ(kCannotOpenFile, error);
  // A directory can be opened for reading on Linux, so it needs a check and a reason of its own.
  EXPECT_FALSE(ReadPngColorImage(scratch.path(), 100, &image, &error));
  EXPECT_EQ(kNotRegularFile, error);
}

}  // namespace
