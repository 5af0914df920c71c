#include "io/pfm_writer.h"

#include <gtest/gtest.h>

#include <limits>

#include "io/pfm_reader.h"
#include "util/file_util.h"

namespace {

// Top row pi and -2.5, bottom row infinity and the smallest subnormal: each
// sample's four bytes differ from the others' and, for pi, among themselves.
const FloatImage kImage = {
    2, 2, {3.14159274f, -2.5f, std::numeric_limits<float>::infinity(), 1e-45f}};

struct ByteOrderCase {
  const char* name;
  bool is_big_endian;
  std::string bytes;
};

// Written out by hand, bottom row first, so that the expected files do not
// come from the code under test nor from the test helpers.
const ByteOrderCase kByteOrderCases[] = {
    {"little-endian", false,
     std::string("Pf\n2 2\n-1\n"
                 "\x00\x00\x80\x7F"
                 "\x01\x00\x00\x00"
                 "\xDB\x0F\x49\x40"
                 "\x00\x00\x20\xC0",
                 26)},
    {"big-endian", true,
     std::string("Pf\n2 2\n1\n"
                 "\x7F\x80\x00\x00"
                 "\x00\x00\x00\x01"
                 "\x40\x49\x0F\xDB"
                 "\xC0\x20\x00\x00",
                 25)},
};

TEST(WritePfmImageTest, WritesTheStatedByteOrderBottomRowFirst) {
  for (const ByteOrderCase& c : kByteOrderCases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    const std::string path = scratch.File("map.pfm");
    ASSERT_TRUE(WritePfmImage(path, kImage, c.is_big_endian));
    EXPECT_TRUE(c.bytes == ReadFile(path));
  }
}

TEST(WritePfmImageTest, ReaderDecodesTheSameBytes) {
  for (const ByteOrderCase& c : kByteOrderCases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    const std::string path = scratch.File("map.pfm");
    ASSERT_TRUE(WriteFile(path, c.bytes));
    FloatImage image;
    std::string error;
    ASSERT_TRUE(ReadPfmImage(path, &image, &error)) << error;
    EXPECT_EQ(2, image.width);
    EXPECT_EQ(2, image.height);
    EXPECT_EQ(kImage.pixels, image.pixels);
  }
}

TEST(WritePfmImageTest, FailsWhenTheFileCannotBeCreated) {
  ScratchDirectory scratch;
  EXPECT_FALSE(WritePfmImage(scratch.File("missing/map.pfm"), kImage, false));
}

}  // namespace
