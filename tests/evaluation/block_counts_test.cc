#include "evaluation/block_counts.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(FillValuesFromCountsTest, DenseRatesCountHolesAsBad) {
  // Thresholds 1 and 2 with the outlier rate and the dense rates; one
  // percentile, whose entry is 0.75 where anything is covered.
  MetricOptions options;
  options.thresholds = {1, 2};
  options.percentiles = {{50, 0.5f}};
  options.has_outlier_rate = true;
  options.has_dense = true;
  EXPECT_EQ((MetricKeys{"coverage", "bad_1_0", "bad_2_0", "d1", "dense_bad_1_0",
                        "dense_bad_2_0", "dense_d1", "avgerr", "rms", "a50"}),
            MetricKeysOf(options));
  struct Case {
    const char* name;
    BlockCounts counts;
    MetricValues expected;
  };
  const Case kCases[] = {
      // 8 of 10 covered, 3 and 1 bad, 1 outlier: the dense rates add the
      // 2 holes, (3 + 2) / 10, (1 + 2) / 10 and (1 + 2) / 10. Errors sum
      // to 6 and their squares to 8: mean 6 / 8, RMS 1.
      {"two holes",
       {10, 8, {3, 1}, 1, 6, 8},
       {0.8, 3.0 / 8, 1.0 / 8, 1.0 / 8, 0.5, 0.3, 0.3, 0.75, 1, 0.75}},
      // Everything covered: the dense rates are the bad fractions.
      {"no hole",
       {4, 4, {2, 0}, 0, 4, 4},
       {1, 0.5, 0, 0, 0.5, 0, 0, 1, 1, 0.75}},
      // Nothing covered: every pixel is a hole, so every rate is 1.
      {"only holes",
       {5, 0, {0, 0}, 0, 0, 0},
       {0, 1, 1, 1, 1, 1, 1, kInf, kInf, kInf}},
      // No pixel: 1, as a bad fraction without covered pixels.
      {"no pixel",
       {0, 0, {0, 0}, 0, 0, 0},
       {1, 1, 1, 1, 1, 1, 1, kInf, kInf, kInf}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    MetricValues values;
    FillValuesFromCounts(c.counts, {0.75f}, options, &values);
    EXPECT_EQ(c.expected, values);
  }
}

TEST(FillValuesFromCountsTest, WithoutTheOptionNoDenseRate) {
  MetricOptions options;
  options.thresholds = {2};
  options.percentiles = {{50, 0.5f}};
  MetricValues values;
  FillValuesFromCounts({10, 8, {3}, 0, 6, 8}, {0.75f}, options, &values);
  EXPECT_EQ((MetricValues{0.8, 3.0 / 8, 0.75, 1, 0.75}), values);
}

}  // namespace
