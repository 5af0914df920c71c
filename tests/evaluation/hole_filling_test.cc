/*
 * Checks hole filling on small maps written out row by row, each beside the exact map that must
 * come out. A shared helper builds the input, fills it into an output that starts with a wrong
 * size and wrong values, and compares the size and the bits. The cases go from runs inside one
 * row, to the values that count as holes, to whole rows without a covered pixel, which copy from
 * rows already filled along their width. Maps with nothing to copy from, and one map used as both
 * input and output, come last.
 */
#include "evaluation/hole_filling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
// A hole in the tables below.
constexpr float H = kNan;

// The bits of each value, so that a NaN left in place compares equal.
std::vector<uint32_t> BitsOf(const float* values, size_t count) {
  std::vector<uint32_t> bits(count);
  // Copying the bytes reads floats as integers without breaking the aliasing rules. The comparison
  // is also stricter than ==, since 0 and -0 have different bits.
  std::memcpy(bits.data(), values, count * sizeof(float));
  return bits;
}

std::vector<uint32_t> BitsOf(const std::vector<float>& values) {
  return BitsOf(values.data(), values.size());
}

// FloatPixels is a type of its own, so it needs an overload beside the one for std::vector<float>.
// Both give plain integers, which lets a table's vector be compared with an image's pixels.
std::vector<uint32_t> BitsOf(const FloatPixels& values) {
  return BitsOf(values.data(), values.size());
}

FloatImage MapOf(int32_t width, const std::vector<float>& pixels) {
  // The height follows from the pixel count, so the width must not be 0 and must divide the count:
  // 9 pixels of width 3 make 3 rows.
  const int32_t height = static_cast<int32_t>(pixels.size()) / width;
  return FloatImage{width, height, FloatPixels(pixels.begin(), pixels.end())};
}

struct FillCase {
  const char* name;
  int32_t width;
  std::vector<float> map;       // row by row
  std::vector<float> expected;  // row by row
};

void ExpectFills(const FillCase& c) {
  SCOPED_TRACE(c.name);
  const FloatImage map = MapOf(c.width, c.map);
  // The output starts with an impossible size and two pixels of 99, so a size not set or an old
  // pixel left behind fails the comparison.
  FloatImage filled{-1, -1, FloatPixels(2, 99.0f)};
  FillHoles(map, &filled);
  EXPECT_EQ(map.width, filled.width);
  EXPECT_EQ(map.height, filled.height);
  EXPECT_EQ(BitsOf(c.expected), BitsOf(filled.pixels));
}

TEST(FillHolesTest, FillsRunsWithinARow) {
  // In {4, H, 2, H, H, 5, H} the first hole takes min(4, 2) = 2, the next two min(2, 5) = 2, and
  // the last has only the 5 on its left.
  const FillCase kCases[] = {
      {"holes at both ends take the nearest value",
       5,
       {H, H, 2, 3, H},
       {2, 2, 2, 3, 3}},
      {"a run takes the smaller value on its left",
       4,
       {1, H, H, 3},
       {1, 1, 1, 3}},
      {"a run takes the smaller value on its right",
       4,
       {3, H, H, 1},
       {3, 1, 1, 1}},
      {"several runs, each from its own ends",
       7,
       {4, H, 2, H, H, 5, H},
       {4, 2, 2, 2, 2, 5, 5}},
      {"one covered pixel fills the row",
       4,
       {H, H, -1.5f, H},
       {-1.5f, -1.5f, -1.5f, -1.5f}},
      {"a row without holes stays", 3, {0.25f, -2, 3}, {0.25f, -2, 3}},
  };
  for (const FillCase& c : kCases) ExpectFills(c);
}

// The covered test is the evaluation's: finite and within -width..+width,
// the bound itself included.
TEST(FillHolesTest, ReplacesEveryValueTheEvaluationCountsAsAHole) {
  // Smaller means smaller as a signed number: between 4 and -4 the hole takes -4. 4.0000005f is
  // the next float above 4, so it is already a hole in a map 4 wide.
  const FillCase kCases[] = {
      {"beyond the width on either side", 4, {1, 5, -5, 2}, {1, 1, 1, 2}},
      {"the width itself is covered",
       4,
       {4, H, -4, 4.0000005f},
       {4, -4, -4, -4}},
      {"infinities and NaN",
       5,
       {-kInfinity, 3, kNan, 1, kInfinity},
       {3, 3, 1, 1, 1}},
  };
  for (const FillCase& c : kCases) ExpectFills(c);
}

TEST(FillHolesTest, FillsRowsWithoutCoveredPixelsFromTheNearestRows) {
  // The minimum is taken column by column, so a filled row can mix its two sources: row 2 of the
  // second case gets min(1.5, 0.5) = 0.5 and min(0.25, 1.75) = 0.25.
  const FillCase kCases[] = {
      // Row 2 is filled first, to {2.5, 0.5, 0.5}; row 1 is one row from
      // both.
      {"equal distance takes the smaller value per column",
       3,
       {1, 3, 2,  //
        H, H, H,  //
        2.5f, 0.5f, H},
       {1, 3, 2,        //
        1, 0.5f, 0.5f,  //
        2.5f, 0.5f, 0.5f}},
      // Rows 1 and 3 are nearer one side; row 2 is two rows from both.
      {"unequal distance takes the nearest row",
       2,
       {1.5f, 0.25f,  //
        H, H,         //
        H, H,         //
        H, H,         //
        0.5f, 1.75f},
       {1.5f, 0.25f,  //
        1.5f, 0.25f,  //
        0.5f, 0.25f,  //
        0.5f, 1.75f,  //
        0.5f, 1.75f}},
      // 9 is beyond the width of 2, so the last row has no covered pixel.
      {"empty first and last rows",
       2,
       {H, H,     //
        1.5f, H,  //
        H, 0.5f,  //
        9, H},
       {1.5f, 1.5f,  //
        1.5f, 1.5f,  //
        0.5f, 0.5f,  //
        0.5f, 0.5f}},
  };
  for (const FillCase& c : kCases) ExpectFills(c);
}

TEST(FillHolesTest, LeavesAMapWithoutCoveredPixels) {
  const FillCase kCases[] = {
      {"holes and values beyond the width",
       2,
       {H, kInfinity,  //
        7, -kInfinity},
       {H, kInfinity,  //
        7, -kInfinity}},
  };
  for (const FillCase& c : kCases) ExpectFills(c);
  // A map without rows keeps its width, even 0. It is built directly because MapOf would divide by
  // that 0.
  for (const int32_t width : {0, 3}) {
    SCOPED_TRACE(width);
    FloatImage filled{1, 1, FloatPixels(1, 1.0f)};
    FillHoles(FloatImage{width, 0, {}}, &filled);
    EXPECT_EQ(width, filled.width);
    EXPECT_EQ(0, filled.height);
    EXPECT_TRUE(filled.pixels.empty());
  }
}

TEST(FillHolesTest, FillsInPlace) {
  FloatImage map = MapOf(3, {H, 2.5f, H,  //
                             H, H, H,     //
                             H, H, 1});
  // Input and output are the same object, so the result holds only if no hole or value is
  // overwritten while it is still needed. The middle row is equally far from 2.5 and 1 and takes
  // 1.
  FillHoles(map, &map);
  const std::vector<float> expected = {2.5f, 2.5f, 2.5f,  //
                                       1,    1,    1,     //
                                       1,    1,    1};
  EXPECT_EQ(BitsOf(expected), BitsOf(map.pixels));
}

}  // namespace
