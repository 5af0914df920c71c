/*
 * Checks how a reconstruction of half or quarter size is recognised and brought to the size of its
 * ground truth. The scale is found from the two sizes alone, allowing for either rounding of an
 * odd division, and becomes a factor of 1, 2 or 4. Enlarging repeats each pixel as a block of that
 * many columns and rows and multiplies its value by the same factor, since a disparity is measured
 * in pixels. Where the blocks don't match the ground truth's size exactly, they are cut or the
 * last column and row repeated. Holes must come out as holes.
 */
#include "evaluation/scaled_reconstruction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "util/image_util.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float H = kInfinity;  // a hole

// Unlike a height derived from the pixel count, the explicit one also allows a map without rows.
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
  // Both directions must agree on one factor, but each may round its own way: 370 x 249 is a half
  // of 741 x 497. There is room only where the division leaves a remainder: 1390 / 2 is exactly
  // 695, so 694 is refused.
  const Case kCases[] = {
      {"same size", 8, 6, 8, 6, ReconstructionScale::kFull},
      {"both empty", 0, 0, 0, 0, ReconstructionScale::kFull},
      {"half", 4, 3, 8, 6, ReconstructionScale::kHalf},
      {"quarter", 2, 1, 8, 4, ReconstructionScale::kQuarter},
      {"empty rows, half", 4, 0, 8, 0, ReconstructionScale::kHalf},
      // Middlebury's sizes: 1390 / 4 = 347.5 and 1110 / 4 = 277.5, each
      // rounded down or up; 741 / 2 = 370.5 and 497 / 2 = 248.5.
      {"ArtL's quarter, rounded down", 347, 277, 1390, 1110,
       ReconstructionScale::kQuarter},
      {"ArtL's quarter, rounded up", 348, 278, 1390, 1110,
       ReconstructionScale::kQuarter},
      {"quarter, down and up", 347, 278, 1390, 1110,
       ReconstructionScale::kQuarter},
      {"ArtL's half, exact", 695, 555, 1390, 1110, ReconstructionScale::kHalf},
      {"half of 741 x 497, down", 370, 248, 741, 497,
       ReconstructionScale::kHalf},
      {"half of 741 x 497, up", 371, 249, 741, 497, ReconstructionScale::kHalf},
      {"half of 741 x 497, down and up", 370, 249, 741, 497,
       ReconstructionScale::kHalf},
      {"half, one column short", 694, 555, 1390, 1110,
       ReconstructionScale::kRefused},
      {"quarter, one column short", 346, 277, 1390, 1110,
       ReconstructionScale::kRefused},
      {"half, one column too many", 372, 249, 741, 497,
       ReconstructionScale::kRefused},
      // No size 0 for a ground truth with pixels: 1 / 2 rounds up to 1.
      {"one column, half of it", 1, 2, 1, 4, ReconstructionScale::kHalf},
      {"no column for one", 0, 2, 1, 4, ReconstructionScale::kRefused},
      // 2 is the half of 4 and, rounded up, the quarter of 5: the half
      // comes first.
      {"half and quarter alike", 2, 2, 4, 4, ReconstructionScale::kHalf},
      {"width halved only", 4, 6, 8, 6, ReconstructionScale::kRefused},
      {"height halved only", 8, 3, 8, 6, ReconstructionScale::kRefused},
      {"a third", 4, 4, 12, 12, ReconstructionScale::kRefused},
      {"an eighth", 1, 1, 8, 8, ReconstructionScale::kRefused},
      {"larger", 16, 12, 8, 6, ReconstructionScale::kRefused},
      {"half wide, quarter high", 4, 2, 8, 8, ReconstructionScale::kRefused},
      {"quarter wide, half high", 2, 4, 8, 8, ReconstructionScale::kRefused},
      {"one pixel short", 4, 2, 8, 7, ReconstructionScale::kRefused},
      // 4 × (2^30 + 1) wraps around to 4 in 32 bits; it must not match.
      {"width times four past int32_t", 1073741825, 1, 4, 4,
       ReconstructionScale::kRefused},
      {"half of the largest width", 1073741824, 1, INT32_MAX, 2,
       ReconstructionScale::kHalf},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The map has a size but no pixels, because only the size decides. This also lets the table
    // use widths above 2^30 without allocating them.
    const FloatImage map{c.width, c.height, {}};
    EXPECT_EQ(c.expected, FindReconstructionScale(map, c.ground_truth_width,
                                                  c.ground_truth_height));
  }
}

TEST(ScaledSizeOfTest, RoundsDownAndUpButNeverToNothing) {
  struct Case {
    int32_t full;
    int32_t factor;
    // The bounds are 64 bits wide, so a caller can compare them with any int32_t size without
    // overflow.
    int64_t lowest;
    int64_t highest;
  };
  // 5 / 4 = 1.25 gives 1 to 2. 3 / 4 = 0.75 would round down to 0 but is raised to 1, so both
  // bounds are 1; only a full size of 0 gives 0. For INT32_MAX, rounding up by first adding factor
  // - 1 in 32 bits would overflow.
  const Case kCases[] = {
      {1390, 4, 347, 348}, {1110, 2, 555, 555},
      {741, 2, 370, 371},  {0, 4, 0, 0},
      {1, 2, 1, 1},        {3, 4, 1, 1},
      {5, 4, 1, 2},        {INT32_MAX, 2, 1073741823, 1073741824}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.full) + " / " + std::to_string(c.factor));
    const ScaledSize size = ScaledSizeOf(c.full, c.factor);
    EXPECT_EQ(c.lowest, size.lowest);
    EXPECT_EQ(c.highest, size.highest);
  }
}

TEST(ScaleFactorTest, GivesTheEnlargementOfEachScale) {
  EXPECT_EQ(1, ScaleFactor(ReconstructionScale::kFull));
  EXPECT_EQ(2, ScaleFactor(ReconstructionScale::kHalf));
  EXPECT_EQ(4, ScaleFactor(ReconstructionScale::kQuarter));
  // 0 is no enlargement at all; it stands for a size that fits none of the scales.
  EXPECT_EQ(0, ScaleFactor(ReconstructionScale::kRefused));
}

TEST(EnlargeReconstructionTest, HalfSizeBecomesBlocksOfDoubledValues) {
  // Distinct values in every pixel, so a block in the wrong place, a row
  // not repeated or a value not doubled shows.
  const FloatImage half = MapOf(4, 3,
                                {1.0f, 2.5f, 3.0f, 4.0f,   //
                                 5.0f, 6.0f, 7.25f, 8.0f,  //
                                 9.0f, 10.0f, 11.0f, 0.5f});
  // The output starts with an invalid size and three pixels of 99, so the test also shows that
  // size and pixels are both replaced.
  FloatImage enlarged{-1, -1, FloatPixels(3, 99.0f)};
  // The pixel in column 2 of row 1, 7.25, must become 14.5 in columns 4 and 5 of rows 2 and 3.
  EnlargeReconstruction(half, 2, 8, 6, &enlarged);
  EXPECT_EQ(8, enlarged.width);
  EXPECT_EQ(6, enlarged.height);
  const std::vector<float> expected = {2,  2,  5,  5,  6,     6,     8,  8,   //
                                       2,  2,  5,  5,  6,     6,     8,  8,   //
                                       10, 10, 12, 12, 14.5f, 14.5f, 16, 16,  //
                                       10, 10, 12, 12, 14.5f, 14.5f, 16, 16,  //
                                       18, 18, 20, 20, 22,    22,    1,  1,   //
                                       18, 18, 20, 20, 22,    22,    1,  1};
  // Exact comparison is right here: multiplying by 2 or 4 only changes a float's exponent, so
  // these values lose nothing.
  EXPECT_EQ(expected, enlarged.pixels);
}

TEST(EnlargeReconstructionTest, QuarterSizeBecomesBlocksOfFourfoldValues) {
  // A single column and a negative value: the sign is kept, and each of the two pixels fills four
  // whole rows of the result.
  const FloatImage quarter = MapOf(1, 2, {1.5f, -0.25f});
  FloatImage enlarged;
  EnlargeReconstruction(quarter, 4, 4, 8, &enlarged);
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
  // With factor 1 the sizes are equal and the values must come through unchanged, the negative one
  // included.
  EnlargeReconstruction(MapOf(2, 2, values), 1, 2, 2, &copy);
  EXPECT_EQ(2, copy.width);
  EXPECT_EQ(2, copy.height);
  EXPECT_EQ(values, copy.pixels);
}

TEST(EnlargeReconstructionTest, HolesStayHoles) {
  // The largest float doubled overflows to infinity: a hole as well.
  const float kLargest = std::numeric_limits<float>::max();
  // The four pixels become four blocks, each two columns wide and two rows high, so both rows of
  // the result hold the same eight values.
  const FloatImage half = MapOf(4, 1, {kInfinity, -kInfinity, kNan, kLargest});
  FloatImage enlarged;
  EnlargeReconstruction(half, 2, 8, 2, &enlarged);
  // This must stop the test on failure, because the loop reads 16 pixels through a raw pointer.
  ASSERT_EQ(16u, enlarged.pixels.size());
  for (int y = 0; y < 2; ++y) {
    const float* row = enlarged.pixels.data() + y * 8;
    SCOPED_TRACE(y);
    EXPECT_EQ(kInfinity, row[0]);
    EXPECT_EQ(kInfinity, row[1]);
    EXPECT_EQ(-kInfinity, row[2]);
    EXPECT_EQ(-kInfinity, row[3]);
    // NaN is unequal to itself, so it can't be checked with EXPECT_EQ as the infinities are.
    EXPECT_TRUE(std::isnan(row[4]));
    EXPECT_TRUE(std::isnan(row[5]));
    EXPECT_EQ(kInfinity, row[6]);
    EXPECT_EQ(kInfinity, row[7]);
  }
}

TEST(EnlargeReconstructionTest, CutsOrRepeatsTheLastColumnsAndRows) {
  // 3 × 2 at half size of ground truths of 5, 6 or 7 columns and 3, 4 or
  // 5 rows: the doubled blocks are 6 × 4, cut by one column and row for 5
  // × 3, as they are for 6 × 4, and the last column and row repeated for
  // 7 × 5.
  const FloatImage half = MapOf(3, 2,
                                {1, 2, 3,  //
                                 4, 5, H});
  struct Case {
    const char* name;
    int32_t width;
    int32_t height;
    std::vector<float> expected;
  };
  // In the 7 x 5 case column 6 would come from column 6 / 2 = 3, which the map lacks, so it takes
  // the last one, 2. Row 4 likewise takes row 1 instead of row 2. The 5 x 5 case shows that the
  // two directions are handled separately: one is cut while the other is repeated.
  const Case kCases[] = {
      {"cut to 5 x 3",
       5,
       3,
       {2, 2, 4, 4, 6,  //
        2, 2, 4, 4, 6,  //
        8, 8, 10, 10, H}},
      {"exact 6 x 4", 6, 4, {2, 2, 4,  4,  6, 6,  //
                             2, 2, 4,  4,  6, 6,  //
                             8, 8, 10, 10, H, H,  //
                             8, 8, 10, 10, H, H}},
      {"repeated to 7 x 5", 7, 5, {2, 2, 4,  4,  6, 6, 6,  //
                                   2, 2, 4,  4,  6, 6, 6,  //
                                   8, 8, 10, 10, H, H, H,  //
                                   8, 8, 10, 10, H, H, H,  //
                                   8, 8, 10, 10, H, H, H}},
      {"cut in width, repeated in height", 5, 5, {2, 2, 4,  4,  6,  //
                                                  2, 2, 4,  4,  6,  //
                                                  8, 8, 10, 10, H,  //
                                                  8, 8, 10, 10, H,  //
                                                  8, 8, 10, 10, H}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The old 9 x 9 map is larger than each expected result, so pixels kept from it would show as
    // a wrong size or as -1.
    FloatImage enlarged{9, 9, FloatPixels(81, -1.0f)};
    EnlargeReconstruction(half, 2, c.width, c.height, &enlarged);
    EXPECT_EQ(c.width, enlarged.width);
    EXPECT_EQ(c.height, enlarged.height);
    // Whole vectors can be compared because H is infinity in these tables, which equals itself and
    // stays infinity when doubled; a NaN would make equal maps differ.
    EXPECT_EQ(c.expected, enlarged.pixels);
  }
}

TEST(EnlargeReconstructionTest, QuarterOfMiddleburySizesFillsTheGroundTruth) {
  // ArtL's quarter sizes, rounded down (347 × 277: 4 × 347 = 1388 columns
  // and 1108 rows of blocks, the last two repeated) and up (348 × 278:
  // 1392 and 1112, two cut). Each pixel holds its column plus 1000 × its
  // row, so every enlarged pixel (x, y) must hold 4 × the value of
  // (min(x / 4, w - 1), min(y / 4, h - 1)).
  for (const int32_t width : {347, 348}) {
    // All four pairings of the rounded sizes are tried, so one direction is also cut while the
    // other is repeated.
    for (const int32_t height : {277, 278}) {
      SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
      FloatImage quarter{width, height, {}};
      quarter.pixels.resize(static_cast<size_t>(width) * height);
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          // The columns stay below 1000, so no two pixels share a value and a wrong source pixel
          // can't go unnoticed.
          quarter.pixels[static_cast<size_t>(y) * width + x] =
              static_cast<float>(x + 1000 * y);
        }
      }
      FloatImage enlarged;
      EnlargeReconstruction(quarter, 4, 1390, 1110, &enlarged);
      // The loops below index 1390 x 1110 pixels directly, so a wrong size has to end the test
      // here.
      ASSERT_EQ(1390u * 1110u, enlarged.pixels.size());
      // Mismatches are counted and checked once, instead of one assertion for each of about 1.5
      // million pixels.
      size_t wrong = 0;
      for (int32_t y = 0; y < 1110; ++y) {
        for (int32_t x = 0; x < 1390; ++x) {
          // At width 347 the columns 1388 and 1389 give 1388 / 4 = 347, one past the end, and the
          // minimum brings them back to 346. At width 348 the same columns have their own source,
          // 347.
          const int32_t source_x = std::min(x / 4, width - 1);
          const int32_t source_y = std::min(y / 4, height - 1);
          const float expected =
              4.0f * static_cast<float>(source_x + 1000 * source_y);
          // The largest value is 4 x (347 + 277000) = 1109388, well below 2^24, so every expected
          // value is exact as a float and != is reliable.
          if (enlarged.pixels[static_cast<size_t>(y) * 1390 + x] != expected) {
            ++wrong;
          }
        }
      }
      EXPECT_EQ(0u, wrong);
      // The bottom right corner: from (346, 276) rounded down, (347, 277)
      // rounded up.
      EXPECT_EQ(4.0f * static_cast<float>(std::min(width - 1, 347) +
                                          1000 * std::min(height - 1, 277)),
                enlarged.pixels.back());
    }
  }
}

TEST(EnlargeReconstructionTest, EmptyMapGivesEmptyMap) {
  // The output starts with 25 pixels, which must all be gone, while the width asked for is still
  // set although there are no rows.
  FloatImage enlarged{5, 5, FloatPixels(25, 1.0f)};
  EnlargeReconstruction(MapOf(3, 0, {}), 2, 6, 0, &enlarged);
  EXPECT_EQ(6, enlarged.width);
  EXPECT_EQ(0, enlarged.height);
  EXPECT_TRUE(enlarged.pixels.empty());
}

}  // namespace
