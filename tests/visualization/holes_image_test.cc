/*
 * Checks the colour DrawHolesImage gives each pixel: covered, no value, beyond the range or no
 * ground truth. The first test compares pixels with kHoleColors for chosen pairs of reconstruction
 * and truth. The second runs ColorizeDisparities over its unit range to check that the two hole
 * colours stand apart from the disparity colours.
 */
#include "visualization/holes_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "visualization/reconstruction_image.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

TEST(DrawHolesImageTest, ColoursEachPixelByWhetherItIsCovered) {
  // Width 4, so ±4 are the bounds, both included.
  const FloatImage reconstruction = {
      4, 2, {1, kNan, kInfinity, 4, -4, std::nextafter(4.0f, 5.0f), -5, 2}};
  // The last pixel has a finite reconstruction, 2, but NaN as its truth: the missing truth decides
  // its class.
  const FloatImage ground_truth = {4, 2, {1, 1, 1, 1, 1, 1, 1, kNan}};
  RgbImage image;
  DrawHolesImage(reconstruction, ground_truth, kInfinity, &image);
  const HoleClass kExpected[] = {
      kHoleCovered, kHoleNoValue,     kHoleNoValue,     kHoleCovered,
      kHoleCovered, kHoleBeyondRange, kHoleBeyondRange, kHoleNoTruth};
  ASSERT_EQ(3u * 8, image.size());
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(
        RgbImage(kHoleColors[kExpected[i]], kHoleColors[kExpected[i]] + 3),
        RgbImage(image.begin() + 3 * i, image.begin() + 3 * i + 3));
  }
  // A true disparity at the maximum or above has no ground truth.
  const FloatImage truth_to_cut = {4, 1, {2, std::nextafter(3.0f, 0.0f), 3, 7}};
  // With no reconstructed value anywhere, only the truth can change the class: 2 and the float
  // just below 3 stay under the maximum, 3 and 7 do not.
  DrawHolesImage({4, 1, {kNan, kNan, kNan, kNan}}, truth_to_cut, 3.0f, &image);
  const HoleClass kCut[] = {kHoleNoValue, kHoleNoValue, kHoleNoTruth,
                            kHoleNoTruth};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(RgbImage(kHoleColors[kCut[i]], kHoleColors[kCut[i]] + 3),
              RgbImage(image.begin() + 3 * i, image.begin() + 3 * i + 3));
  }
}

TEST(DrawHolesImageTest, HolesHaveColoursFarFromTheColourMaps) {
  // Every colour of the map, at the resolution of its bytes.
  std::vector<float> values;
  // 4096 is a power of two, so each step is exact in float, and both 0 and 1 are included.
  for (int i = 0; i <= 4096; ++i) values.push_back(i / 4096.0f);
  RgbImage colors;
  ColorizeDisparities(values, 0, 1, &colors);
  for (const HoleClass hole : {kHoleNoValue, kHoleBeyondRange}) {
    SCOPED_TRACE(hole);
    for (size_t i = 0; i < values.size(); ++i) {
      // Far enough to be told apart: more than 40 in some channel.
      int distance = 0;
      for (int c = 0; c < 3; ++c) {
        distance = std::max(distance,
                            std::abs(colors[3 * i + c] - kHoleColors[hole][c]));
      }
      ASSERT_GT(distance, 40) << values[i];
    }
  }
}

}  // namespace
