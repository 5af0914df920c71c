/*
 * Checks that FindFiniteRange reports the lowest and highest finite value and passes over NaN and
 * infinities.
 */
#include "visualization/finite_range.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

TEST(FindFiniteRangeTest, SkipsNonFiniteValues) {
  struct Case {
    const char* name;
    std::vector<float> values;
    float lowest;
    float highest;
  };
  // Without a finite value the range comes back inverted, lowest +infinity and highest -infinity,
  // which no real range can be.
  const Case kCases[] = {
      {"mixed", {3, kInfinity, -2, kNan, 7, -kInfinity}, -2, 7},
      {"one finite value", {kNan, 4.5f, kInfinity}, 4.5f, 4.5f},
      {"zero and subnormal", {1e-45f, 0.0f, kInfinity}, 0.0f, 1e-45f},
      {"none finite", {kNan, kInfinity, -kInfinity}, kInfinity, -kInfinity},
      {"empty", {}, kInfinity, -kInfinity},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Zeros match neither end of an inverted range, so outputs left unwritten would fail those
    // cases.
    float lowest = 0;
    float highest = 0;
    FindFiniteRange(c.values, &lowest, &highest);
    EXPECT_EQ(c.lowest, lowest);
    EXPECT_EQ(c.highest, highest);
  }
}

}  // namespace
