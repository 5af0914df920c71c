#include "visualization/bad_pixel_images.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "test_util.h"

namespace {

TEST(PaintLabelsTest, ColourOfEachLabel) {
  RgbImage image(12, 7);
  PaintLabels({kGood, kBadOccluded, kBadNonOccluded, kExcluded}, &image);
  EXPECT_EQ(
      (std::vector<uint8_t>{255, 255, 255, 128, 128, 128, 0, 0, 0, 0, 0, 255}),
      image);
}

TEST(WriteBadPixelImagesTest, WritesOneImagePerThreshold) {
  ScratchDirectory scratch;
  BadPixelMaps maps = {
      std::vector<PixelLabel>{kBadNonOccluded, kExcluded},
      std::vector<PixelLabel>{kBadOccluded, kExcluded},
      std::vector<PixelLabel>{kGood, kExcluded},
      std::vector<PixelLabel>{kGood, kExcluded},
  };
  std::vector<std::string> failed_paths;
  WriteBadPixelImages(1, 2, maps, scratch.path(), &failed_paths);
  EXPECT_TRUE(failed_paths.empty());
  const struct {
    const char* file_name;
    std::vector<uint8_t> bytes;
  } kExpected[] = {
      {"bad_0_5.png", {0, 0, 0, 0, 0, 255}},
      {"bad_1_0.png", {128, 128, 128, 0, 0, 255}},
      {"bad_2_0.png", {255, 255, 255, 0, 0, 255}},
      {"bad_4_0.png", {255, 255, 255, 0, 0, 255}},
  };
  for (const auto& expected : kExpected) {
    SCOPED_TRACE(expected.file_name);
    DecodedPng png;
    ASSERT_TRUE(DecodePng(scratch.File(expected.file_name), &png));
    EXPECT_EQ(1u, png.width);
    EXPECT_EQ(2u, png.height);
    EXPECT_EQ(expected.bytes, png.bytes);
  }
}

TEST(WriteBadPixelImagesTest, UnknownLabelKeepsTheColourBefore) {
  ScratchDirectory scratch;
  const PixelLabel unknown = static_cast<PixelLabel>(7);
  BadPixelMaps maps = {
      std::vector<PixelLabel>{unknown, kBadOccluded},
      std::vector<PixelLabel>{kExcluded, unknown},
      std::vector<PixelLabel>{unknown, unknown},
      std::vector<PixelLabel>{kGood, static_cast<PixelLabel>(-1)},
  };
  std::vector<std::string> failed_paths;
  WriteBadPixelImages(2, 1, maps, scratch.path(), &failed_paths);
  const struct {
    const char* file_name;
    std::vector<uint8_t> bytes;
  } kExpected[] = {
      {"bad_0_5.png", {0, 0, 0, 128, 128, 128}},
      {"bad_1_0.png", {0, 0, 255, 128, 128, 128}},
      {"bad_2_0.png", {0, 0, 255, 128, 128, 128}},
      {"bad_4_0.png", {255, 255, 255, 128, 128, 128}},
  };
  for (const auto& expected : kExpected) {
    SCOPED_TRACE(expected.file_name);
    DecodedPng png;
    ASSERT_TRUE(DecodePng(scratch.File(expected.file_name), &png));
    EXPECT_EQ(expected.bytes, png.bytes);
  }
}

TEST(WriteBadPixelImagesTest, AttemptsEveryImage) {
  ScratchDirectory scratch;
  // Directories in the way of two of the four files.
  ASSERT_EQ(0, mkdir(scratch.File("bad_0_5.png").c_str(), 0700));
  ASSERT_EQ(0, mkdir(scratch.File("bad_2_0.png").c_str(), 0700));
  const BadPixelMaps maps = {
      std::vector<PixelLabel>{kGood}, std::vector<PixelLabel>{kGood},
      std::vector<PixelLabel>{kGood}, std::vector<PixelLabel>{kGood}};
  std::vector<std::string> failed_paths;
  WriteBadPixelImages(1, 1, maps, scratch.path(), &failed_paths);
  EXPECT_EQ((std::vector<std::string>{scratch.File("bad_0_5.png"),
                                      scratch.File("bad_2_0.png")}),
            failed_paths);
  EXPECT_TRUE(FileExists(scratch.File("bad_1_0.png")));
  EXPECT_TRUE(FileExists(scratch.File("bad_4_0.png")));
}

}  // namespace
