#include "visualization/color_maps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "visualization/reconstruction_image.h"

namespace {

// A ramp of `count` disparities from 0 to 1, both ends included.
std::vector<float> Ramp(int count) {
  std::vector<float> values;
  for (int i = 0; i < count; ++i) values.push_back(i / (count - 1.0f));
  return values;
}

double Luminance(const uint8_t* rgb) {
  return 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
}

TEST(ParseColorMapTest, KnowsEveryNameAndNoOther) {
  for (const ColorMapEntry& entry : kColorMaps) {
    SCOPED_TRACE(entry.name);
    ColorMap map = ColorMap::kClassic;
    ASSERT_TRUE(ParseColorMap(entry.name, &map));
    EXPECT_EQ(entry.map, map);
    EXPECT_STREQ(entry.name, ColorMapName(map));
  }
  ColorMap map = ColorMap::kGray;
  for (const char* name : {"", "Gray", "grey", "cubehelix "}) {
    EXPECT_FALSE(ParseColorMap(name, &map)) << name;
  }
  EXPECT_EQ(ColorMap::kGray, map);
}

TEST(ColorizeDisparitiesWithTest, ClassicIsDisparityEvalsMapByteForByte) {
  std::vector<float> values = Ramp(1001);
  values.push_back(std::numeric_limits<float>::quiet_NaN());
  values.push_back(-std::numeric_limits<float>::infinity());
  RgbImage classic;
  RgbImage chosen;
  ColorizeDisparities(values, 0.25f, 0.75f, &classic);
  ColorizeDisparitiesWith(ColorMap::kClassic, values.data(), values.size(),
                          0.25f, 0.75f, &chosen);
  EXPECT_EQ(classic, chosen);
}

TEST(ColorizeDisparitiesWithTest, EveryMapKeepsTheRuleOfTheEnds) {
  // Below the range black, at or above it white, NaN white as no value.
  const std::vector<float> values = {-1,
                                     2,
                                     10,
                                     30,
                                     std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::infinity()};
  for (const ColorMapEntry& entry : kColorMaps) {
    SCOPED_TRACE(entry.name);
    RgbImage image;
    ColorizeDisparitiesWith(entry.map, values.data(), values.size(), 2, 10,
                            &image);
    ASSERT_EQ(3 * values.size(), image.size());
    EXPECT_EQ(RgbImage({0, 0, 0, 0, 0, 0}),
              RgbImage(image.begin(), image.begin() + 6));
    EXPECT_EQ(RgbImage(12, 255), RgbImage(image.begin() + 6, image.end()));
  }
}

TEST(ColorizeDisparitiesWithTest, GrayIsTheFractionOf255) {
  const std::vector<float> values = {0.25f, 0.5f, 0.75f};
  RgbImage image;
  ColorizeDisparitiesWith(ColorMap::kGray, values.data(), values.size(), 0, 1,
                          &image);
  // 255 × 0.25 = 63.75 and 255 × 0.75 = 191.25, rounded to the nearest.
  EXPECT_EQ(RgbImage({64, 64, 64, 128, 128, 128, 191, 191, 191}), image);
}

TEST(CubehelixColorTest, RunsFromBlackToWhiteWithRisingBrightness) {
  uint8_t rgb[3];
  CubehelixColor(0, rgb);
  EXPECT_EQ(RgbImage({0, 0, 0}), RgbImage(rgb, rgb + 3));
  CubehelixColor(1, rgb);
  EXPECT_EQ(RgbImage({255, 255, 255}), RgbImage(rgb, rgb + 3));
  // The formula at 0.5: lightness 0.5, amplitude 0.125, angle
  // 2π(0.5/3 − 0.75) = −7π/6, cos −0.866, sin 0.5.
  CubehelixColor(0.5, rgb);
  const double c = std::cos(-7 * M_PI / 6);
  const double s = std::sin(-7 * M_PI / 6);
  EXPECT_EQ(std::lround(255 * (0.5 + 0.125 * (-0.14861 * c + 1.78277 * s))),
            rgb[0]);
  EXPECT_EQ(std::lround(255 * (0.5 + 0.125 * (-0.29227 * c - 0.90649 * s))),
            rgb[1]);
  EXPECT_EQ(std::lround(255 * (0.5 + 0.125 * 1.97294 * c)), rgb[2]);
  // Printed in gray, a map ordered by brightness stays ordered: the
  // luminance rises (up to a byte's rounding) from each step to the next.
  const std::vector<float> values = Ramp(256);
  RgbImage image;
  ColorizeDisparitiesWith(ColorMap::kCubehelix, values.data(), values.size(), 0,
                          1, &image);
  for (size_t i = 1; i + 1 < values.size(); ++i) {
    EXPECT_LE(Luminance(&image[3 * (i - 1)]), Luminance(&image[3 * i]) + 1.0)
        << i;
    EXPECT_LT(Luminance(&image[3 * (i - 1)]), Luminance(&image[3 * i + 3]))
        << i;
  }
  // And it is a colour map: not gray in the middle.
  EXPECT_FALSE(image[384] == image[385] && image[385] == image[386]);
}

}  // namespace
