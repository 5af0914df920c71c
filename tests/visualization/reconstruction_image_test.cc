/*
 * Checks the colour map of disparities down to single bits and bytes. ComputeColorMapBins is
 * compared with expected float bit patterns. ColorizeDisparities, called through Colorize, is
 * compared with expected RGB bytes inside the unit range, at and beyond the ends, for non-finite
 * values and for several values at once.
 */
#include "visualization/reconstruction_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// Comparing bits is stricter than comparing floats: it tells 0.0 from -0.0. The memcpy avoids the
// undefined behaviour of reading a float through a uint32_t pointer.
uint32_t BitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

std::vector<uint8_t> Colorize(std::vector<float> values, float lower_end,
                              float upper_end) {
  RgbImage image;
  ColorizeDisparities(values, lower_end, upper_end, &image);
  return image;
}

TEST(ComputeColorMapBinsTest, MatchesTheBitPatterns) {
  const uint32_t kBounds[] = {0x00000000, 0x3DE978D5, 0x3E991687, 0x3ED374BC,
                              0x3F1645A2, 0x3F3374BD, 0x3F62D0E6, 0x3F800000};
  const uint32_t kScales[] = {0x410C59D3, 0x40ACF915, 0x410C59D3, 0x40B7E876,
                              0x410C59D3, 0x40ACF915, 0x410C59D3};
  const ColorMapBins bins = ComputeColorMapBins();
  for (int k = 0; k <= kColorMapBinCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(kBounds[k], BitsOf(bins.bounds[k]));
    // Neighbouring bins share a bound, so there is one more bound than scales and the last k has
    // no scale.
    if (k < kColorMapBinCount) {
      EXPECT_EQ(kScales[k], BitsOf(bins.scales[k]));
    }
  }
}

TEST(ColorizeDisparitiesTest, ColoursOfTheUnitRange) {
  struct Case {
    float x;
    uint8_t r, g, b;
  };
  // Bytes are cut, not rounded: 0.2 lies 0.086 into the bin from 0.114 to 0.299, so red is 255 ×
  // 0.086 / 0.185 = 118.54, stored as 118, while blue has fallen to 136.
  const Case kCases[] = {
      {0.0f, 0, 0, 0},       {0.05f, 0, 0, 111},     {0.114f, 0, 0, 255},
      {0.2f, 118, 0, 136},   {0.299f, 255, 0, 0},    {0.35f, 255, 0, 114},
      {0.413f, 255, 0, 255}, {0.5f, 127, 127, 127},  {0.587f, 0, 255, 0},
      {0.65f, 0, 255, 140},  {0.701f, 0, 255, 254},  {0.8f, 136, 255, 118},
      {0.886f, 254, 255, 0}, {0.95f, 255, 255, 143}, {0.999f, 255, 255, 252},
      {1.0f, 255, 255, 255},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ((std::vector<uint8_t>{c.r, c.g, c.b}), Colorize({c.x}, 0, 1));
  }
}

TEST(ColorizeDisparitiesTest, EndsOfTheRangeAndNonFiniteValues) {
  struct Case {
    const char* name;
    float x;
    float lower_end;
    float upper_end;
    uint8_t byte;  // black 0 or white 255 in all three channels
  };
  // The upper end wins over the lower: 5 in the empty range 5 to 5 is white, and with +infinity
  // and -infinity as the ends even -infinity counts as at the upper end.
  const Case kCases[] = {
      {"below the range", -3.0f, 10, 20, 0},
      {"at the lower end", 10.0f, 10, 20, 0},
      {"at the upper end", 20.0f, 10, 20, 255},
      {"above the range", 25.0f, 10, 20, 255},
      {"NaN", kNan, 10, 20, 255},
      {"+infinity", kInfinity, 10, 20, 255},
      {"-infinity", -kInfinity, 10, 20, 0},
      {"empty range, above", 6.0f, 5, 5, 255},
      {"empty range, below", 4.0f, 5, 5, 0},
      {"empty range, on it", 5.0f, 5, 5, 255},
      {"no finite ground truth", 5.0f, kInfinity, -kInfinity, 255},
      {"no finite ground truth, -infinity", -kInfinity, kInfinity, -kInfinity,
       255},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::vector<uint8_t>(3, c.byte),
              Colorize({c.x}, c.lower_end, c.upper_end));
  }
}

TEST(ColorizeDisparitiesTest, KeepsTheOrderOfTheValues) {
  // 20 is halfway through the range, 127.5, cut to 127.
  EXPECT_EQ((std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 127, 127, 127}),
            Colorize({40, 0, 20}, 0, 40));
  EXPECT_TRUE(Colorize({}, 0, 1).empty());
}

}  // namespace
