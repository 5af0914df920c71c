/*
 * Tests the PNG and NumPy map writers, largely by writing a file and reading it back with the
 * matching reader. On the PNG side three functions are tested apart: one turns a float into a
 * 16-bit number, one looks for a value too large to store, and one writes the numbers to a file.
 * The NumPy writer takes the floats directly and must keep their bits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "io/npy_reader.h"
#include "io/npy_writer.h"
#include "io/png_disparity_reader.h"
#include "io/png_disparity_writer.h"
#include "util/file_util.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct DevkitCase {
  const char* name;
  float value;
  uint16_t stored;
};

// max(1, trunc(v × 256)) for a finite v > 0, else 0.
const DevkitCase kDevkitCases[] = {
    {"one", 1.0f, 256},
    {"truncated, not rounded", 1.99999f, 511},  // 511.997... truncated
    {"exact step", 0.00390625f, 1},             // 1 / 256
    {"below one step is one", 0.001f, 1},
    {"smallest subnormal", 1e-45f, 1},
    {"largest", 255.99609375f, 65535},
    {"just below 256", 255.99998f, 65535},
    {"zero", 0.0f, 0},
    {"negative zero", -0.0f, 0},
    {"negative", -3.0f, 0},
    {"infinite", kInf, 0},
    {"negative infinite", -kInf, 0},
    {"NaN", kNaN, 0},
};

TEST(DevkitPngValueTest, TruncatesAndKeepsSmallValuesValid) {
  for (const DevkitCase& c : kDevkitCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.stored, DevkitPngValue(c.value));
  }
}

TEST(FindValueBeyondPngRangeTest, FindsTheFirstFiniteValueOf256OrMore) {
  // The result is an index: 3 is the place of 256, ahead of 300, and infinity and NaN are passed
  // over.
  EXPECT_EQ(3u,
            FindValueBeyondPngRange({4, 1, {kInf, 255.9f, kNaN, 256, 300}}));
  // Here 3 is the pixel count, which means that nothing was found; 255.99998f is the largest float
  // below 256 and still becomes 65535.
  EXPECT_EQ(3u, FindValueBeyondPngRange({3, 1, {kInf, -1000, 255.99998f}}));
}

TEST(WritePngDisparityValuesTest, ReadsBackAsStoredValueOver256) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("map.png");
  // Top row first: 1 and 65535, then 0 (no value) and 513.
  ASSERT_TRUE(WritePngDisparityValues(path, 2, 2, {256, 65535, 0, 513}));
  FloatImage image;
  std::string error;
  ASSERT_TRUE(ReadPngDisparityImage(path, &image, &error)) << error;
  EXPECT_EQ(2, image.width);
  EXPECT_EQ(2, image.height);
  EXPECT_EQ(1.0f, image.pixels[0]);
  // Dividing a 16-bit number by 256 is exact in a float, so equality can be asked for.
  EXPECT_EQ(65535 / 256.0f, image.pixels[1]);
  EXPECT_FALSE(std::isfinite(image.pixels[2]));
  EXPECT_EQ(513 / 256.0f, image.pixels[3]);
}

TEST(WritePngDisparityValuesTest, RefusesAnEmptyImageAndLeavesNothing) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("map.png");
  EXPECT_FALSE(WritePngDisparityValues(path, 0, 3, {}));
  // The folder must stay empty, without even a partial file.
  EXPECT_TRUE(ListDirectory(scratch.path()).empty());
}

TEST(WriteNpyImageTest, ReadsBackBitForBit) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("map.npy");
  // Three columns and two rows, so that a swapped shape shows.
  const FloatImage image = {3, 2, {3.14159274f, -0.0f, kInf, 1e-45f, kNaN, 7}};
  ASSERT_TRUE(WriteNpyImage(path, image));
  FloatImage read;
  std::string error;
  ASSERT_TRUE(ReadNpyImage(path, &read, &error)) << error;
  EXPECT_EQ(3, read.width);
  EXPECT_EQ(2, read.height);
  ASSERT_EQ(image.pixels.size(), read.pixels.size());
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    SCOPED_TRACE(i);
    // Comparing bytes tells -0.0 from 0.0 and lets NaN match itself, neither of which == does.
    EXPECT_EQ(0, std::memcmp(&image.pixels[i], &read.pixels[i], 4));
  }
  // The 10 bytes before the header and its 57 characters are padded to a
  // multiple of 64, so the six samples start at byte 128.
  EXPECT_EQ(128u + 24u, ReadFile(path).size());
}

}  // namespace
