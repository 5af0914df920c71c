/*
 * Tests the step that turns a map's own mark for a missing value into infinity, in place. Equality
 * between floats decides, so a mark of 0 also takes -0.0, while the closest neighbours of a mark
 * are left alone.
 */
#include "io/missing_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

TEST(MarkMissingValuesTest, MakesExactlyTheMarkedValuesInfinite) {
  struct Case {
    const char* name;
    float missing;
    std::vector<float> pixels;
    std::vector<float> expected;
  };
  // The float nearest to 0.1 is not the double 0.1, and the next float
  // above 0 is not 0: only equal floats are taken.
  const float kNextAboveZero = std::nextafter(0.0f, 1.0f);
  const Case kCases[] = {
      {"zero, and minus zero with it",
       0,
       {0, -0.0f, kNextAboveZero, 3, -kInf},
       {kInf, kInf, kNextAboveZero, 3, -kInf}},
      {"a negative mark", -1, {-1, 1, -1.0000001f}, {kInf, 1, -1.0000001f}},
      {"a fraction", 0.1f, {0.1f, 0.2f}, {kInf, 0.2f}},
      {"nothing marked", 7, {1, 2}, {1, 2}},
      {"no pixel", 0, {}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The pixels are laid out as one row, so the case without pixels is a 0 × 1 image.
    FloatImage image{static_cast<int32_t>(c.pixels.size()), 1,
                     FloatPixels(c.pixels.begin(), c.pixels.end())};
    MarkMissingValues(c.missing, &image);
    EXPECT_EQ(c.expected,
              std::vector<float>(image.pixels.begin(), image.pixels.end()));
  }
}

// NaN equals nothing, itself included, so it stays, while the 0 beside it is still replaced.
TEST(MarkMissingValuesTest, LeavesNotANumberAsItIs) {
  FloatImage image{2, 1, FloatPixels({kNan, 0})};
  MarkMissingValues(0, &image);
  EXPECT_TRUE(std::isnan(image.pixels[0]));
  EXPECT_EQ(kInf, image.pixels[1]);
}

}  // namespace
