#include "evaluation/scaled_reconstruction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "util/image_util.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

FloatImage MapOf(int32_t width, int32_t height,
                 const std::vector<float>& pixels) {
  return FloatImage{width, height, FloatPixels(pixels.begin(), pixels.end())};
}

TEST(FindReconstructionScaleTest, NamesTheFactorOfBothDirections) {
  struct Case {
    const char* name;
    int32_t width;
    int32_t height;
    int32_t ground_truth_width;
    int32_t ground_truth_height;
    ReconstructionScale expected;
  };
  const Case kCases[] = {
      {"same size", 8, 6, 8, 6, ReconstructionScale::kFull},
      {"both empty", 0, 0, 0, 0, ReconstructionScale::kFull},
      {"half", 4, 3, 8, 6, ReconstructionScale::kHalf},
      {"quarter", 2, 1, 8, 4, ReconstructionScale::kQuarter},
      {"empty rows, half", 4, 0, 8, 0, ReconstructionScale::kHalf},
      {"width halved only", 4, 6, 8, 6, ReconstructionScale::kRefused},
      {"height halved only", 8, 3, 8, 6, ReconstructionScale::kRefused},
      {"a third", 3, 2, 9, 6, ReconstructionScale::kRefused},
      {"an eighth", 1, 1, 8, 8, ReconstructionScale::kRefused},
      {"larger", 16, 12, 8, 6, ReconstructionScale::kRefused},
      {"half wide, quarter high", 4, 2, 8, 8, ReconstructionScale::kRefused},
      {"quarter wide, half high", 2, 4, 8, 8, ReconstructionScale::kRefused},
      // 2 × 3 = 6 is one column short of 7.
      {"odd ground truth", 3, 3, 7, 6, ReconstructionScale::kRefused},
      {"one pixel short", 4, 3, 8, 7, ReconstructionScale::kRefused},
      // 4 × (2^30 + 1) wraps around to 4 in 32 bits; it must not match.
      {"width times four past int32_t", 1073741825, 1, 4, 4,
       ReconstructionScale::kRefused},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const FloatImage map{c.width, c.height, {}};
    EXPECT_EQ(c.expected, FindReconstructionScale(map, c.ground_truth_width,
                                                  c.ground_truth_height));
  }
}

TEST(ScaleFactorTest, GivesTheEnlargementOfEachScale) {
  EXPECT_EQ(1, ScaleFactor(ReconstructionScale::kFull));
  EXPECT_EQ(2, ScaleFactor(ReconstructionScale::kHalf));
  EXPECT_EQ(4, ScaleFactor(ReconstructionScale::kQuarter));
  EXPECT_EQ(0, ScaleFactor(ReconstructionScale::kRefused));
}

TEST(EnlargeReconstructionTest, HalfSizeBecomesBlocksOfDoubledValues) {
  // Distinct values in every pixel, so a block in the wrong place, a row
  // not repeated or a value not doubled shows.
  const FloatImage half = MapOf(4, 3,
                                {1.0f, 2.5f, 3.0f, 4.0f,   //
                                 5.0f, 6.0f, 7.25f, 8.0f,  //
                                 9.0f, 10.0f, 11.0f, 0.5f});
  FloatImage enlarged{-1, -1, FloatPixels(3, 99.0f)};
  EnlargeReconstruction(half, 2, &enlarged);
  EXPECT_EQ(8, enlarged.width);
  EXPECT_EQ(6, enlarged.height);
  const std::vector<float> expected = {2,  2,  5,  5,  6,     6,     8,  8,   //
                                       2,  2,  5,  5,  6,     6,     8,  8,   //
                                       10, 10, 12, 12, 14.5f, 14.5f, 16, 16,  //
                                       10, 10, 12, 12, 14.5f, 14.5f, 16, 16,  //
                                       18, 18, 20, 20, 22,    22,    1,  1,   //
                                       18, 18, 20, 20, 22,    22,    1,  1};
  EXPECT_EQ(expected, enlarged.pixels);
}

TEST(EnlargeReconstructionTest, QuarterSizeBecomesBlocksOfFourfoldValues) {
  const FloatImage quarter = MapOf(1, 2, {1.5f, -0.25f});
  FloatImage enlarged;
  EnlargeReconstruction(quarter, 4, &enlarged);
  EXPECT_EQ(4, enlarged.width);
  EXPECT_EQ(8, enlarged.height);
  // 1.5 × 4 = 6 and -0.25 × 4 = -1.
  const std::vector<float> expected = {6,  6,  6,  6,   //
                                       6,  6,  6,  6,   //
                                       6,  6,  6,  6,   //
                                       6,  6,  6,  6,   //
                                       -1, -1, -1, -1,  //
                                       -1, -1, -1, -1,  //
                                       -1, -1, -1, -1,  //
                                       -1, -1, -1, -1};
  EXPECT_EQ(expected, enlarged.pixels);
}

TEST(EnlargeReconstructionTest, FactorOneKeepsTheMap) {
  const std::vector<float> values = {1, -2, 3.5f, 0};
  FloatImage copy;
  EnlargeReconstruction(MapOf(2, 2, values), 1, &copy);
  EXPECT_EQ(2, copy.width);
  EXPECT_EQ(2, copy.height);
  EXPECT_EQ(values, copy.pixels);
}

TEST(EnlargeReconstructionTest, HolesStayHoles) {
  // The largest float doubled overflows to infinity: a hole as well.
  const float kLargest = std::numeric_limits<float>::max();
  const FloatImage half = MapOf(4, 1, {kInfinity, -kInfinity, kNan, kLargest});
  FloatImage enlarged;
  EnlargeReconstruction(half, 2, &enlarged);
  ASSERT_EQ(16u, enlarged.pixels.size());
  for (int y = 0; y < 2; ++y) {
    const float* row = enlarged.pixels.data() + y * 8;
    SCOPED_TRACE(y);
    EXPECT_EQ(kInfinity, row[0]);
    EXPECT_EQ(kInfinity, row[1]);
    EXPECT_EQ(-kInfinity, row[2]);
    EXPECT_EQ(-kInfinity, row[3]);
    EXPECT_TRUE(std::isnan(row[4]));
    EXPECT_TRUE(std::isnan(row[5]));
    EXPECT_EQ(kInfinity, row[6]);
    EXPECT_EQ(kInfinity, row[7]);
  }
}

TEST(EnlargeReconstructionTest, EmptyMapGivesEmptyMap) {
  FloatImage enlarged{5, 5, FloatPixels(25, 1.0f)};
  EnlargeReconstruction(MapOf(3, 0, {}), 2, &enlarged);
  EXPECT_EQ(6, enlarged.width);
  EXPECT_EQ(0, enlarged.height);
  EXPECT_TRUE(enlarged.pixels.empty());
}

}  // namespace
