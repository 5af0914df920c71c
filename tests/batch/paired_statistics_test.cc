// The statistics of paired comparisons: the generator's published outputs,
// the index rule at its ends, the sign test on hand-worked cases and the
// bootstrap interval of scenes that all differ alike.

#include "batch/paired_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(NextSplitMix64Test, GivesThePublishedOutputsOfSeedZero) {
  SplitMix64 generator{0};
  EXPECT_EQ(0xE220A8397B1DCDAFu, NextSplitMix64(&generator));
  EXPECT_EQ(0x6E789E6AA1B965F4u, NextSplitMix64(&generator));
  EXPECT_EQ(0x06C45D188009454Fu, NextSplitMix64(&generator));
}

TEST(NextSplitMix64Test, StartsFromTheSeedAsItsState) {
  SplitMix64 generator{kBootstrapSeed};
  EXPECT_EQ(0x09F1FD9D03F0A9B4u, NextSplitMix64(&generator));
  EXPECT_EQ(0x553274161BBF8475u, NextSplitMix64(&generator));
}

TEST(IndexBelowTest, ScalesTheOutputToTheCount) {
  EXPECT_EQ(0u, IndexBelow(0, 3));
  EXPECT_EQ(2u, IndexBelow(UINT64_MAX, 3));
  // 2^63 × 3 / 2^64 = 1.5.
  EXPECT_EQ(1u, IndexBelow(uint64_t{1} << 63, 3));
  // Just below a third of 2^64 still gives 0: the product is not rounded.
  EXPECT_EQ(0u, IndexBelow(0x5555555555555555u, 3));
  EXPECT_EQ(1u, IndexBelow(0x5555555555555556u, 3));
  EXPECT_EQ(0u, IndexBelow(UINT64_MAX, 1));
}

TEST(SignTestPValueTest, HandWorkedCases) {
  struct Case {
    const char* name;
    size_t wins;
    size_t losses;
    double p_value;
  };
  const Case kCases[] = {
      // 2 × (1 + 10 + 45 + 120) / 1024 = 352 / 1024.
      {"7 to 3", 7, 3, 0.34375},
      {"3 to 7", 3, 7, 0.34375},
      // 2 × 1 / 1024.
      {"10 to 0", 10, 0, 0.001953125},
      // 2 × P(X <= 5) is above 1.
      {"5 to 5", 5, 5, 1},
      {"1 to 0", 1, 0, 1},
      {"no scene differs", 0, 0, 1},
      // 2 × (1 + 7) / 128.
      {"6 to 1", 6, 1, 0.125},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.p_value, SignTestPValue(c.wins, c.losses));
  }
}

TEST(SignTestPValueTest, ManyScenesAgreeWithTheExactSum) {
  // The exact sums of binomial coefficients, in fractions, rounded.
  EXPECT_NEAR(0.20610731083295322, SignTestPValue(480, 521), 1e-12 * 0.2061);
  EXPECT_NEAR(0.026824146240280695, SignTestPValue(1050, 950), 1e-12 * 0.0268);
  EXPECT_EQ(1, SignTestPValue(50000, 50000));
  EXPECT_EQ(0, SignTestPValue(0, 5000));  // 2^-4999 is below any double
}

TEST(WeightedMeanDifferenceTest, WeighsAsTheMeansDo) {
  // (1 × 0.5 + 3 × -0.25) / 4 = -0.0625.
  EXPECT_EQ(-0.0625, WeightedMeanDifference({{1, 3}, {0.5, -0.25}}));
  // Weights near the largest double give the same quotient.
  EXPECT_EQ(-0.0625,
            WeightedMeanDifference({{0.5e308, 1.5e308}, {0.5, -0.25}}));
  EXPECT_TRUE(std::isnan(WeightedMeanDifference({})));
}

TEST(PairedBootstrapIntervalTest, ScenesThatDifferAlikeGiveAPoint) {
  SplitMix64 generator{kBootstrapSeed};
  const BootstrapInterval interval =
      PairedBootstrapInterval({{1, 2, 5}, {0.25, 0.25, 0.25}}, &generator);
  EXPECT_EQ(0.25, interval.low);
  EXPECT_EQ(0.25, interval.high);
  // 10,000 resamples of 3 draws each.
  SplitMix64 expected{kBootstrapSeed};
  for (int i = 0; i < kBootstrapResamples * 3; ++i) NextSplitMix64(&expected);
  EXPECT_EQ(expected.state, generator.state);
}

TEST(PairedBootstrapIntervalTest, SpansTheScenesDifferences) {
  SplitMix64 generator{kBootstrapSeed};
  const BootstrapInterval interval =
      PairedBootstrapInterval({{1, 1, 1, 1}, {-1, 0, 1, 2}}, &generator);
  // Some resamples draw only the smallest or only the largest, but fewer
  // than 2.5 % of them (4 of 256 outcomes).
  EXPECT_GT(interval.low, -1);
  EXPECT_LT(interval.high, 2);
  EXPECT_LT(interval.low, 0.5);
  EXPECT_GT(interval.high, 0.5);
}

TEST(PairedBootstrapIntervalTest, WithoutScenesDrawsNothing) {
  SplitMix64 generator{kBootstrapSeed};
  const BootstrapInterval interval = PairedBootstrapInterval({}, &generator);
  EXPECT_TRUE(std::isnan(interval.low));
  EXPECT_TRUE(std::isnan(interval.high));
  EXPECT_EQ(kBootstrapSeed, generator.state);
}

}  // namespace
