/*
 * Checks how metric options are named, compared and validated. Thresholds and percentiles turn
 * into text keys, the keys of a whole set of options come out in a fixed order, and a set can be
 * told apart from the defaults by its values. Validation returns whether a set is allowed and
 * gives a reason only when it refuses. Most tests walk a table of cases, and those that change
 * options start each case from fresh defaults.
 */
#include "evaluation/metric_options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "evaluation/metric_fields.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// The key is "bad_" and the shortest decimal that still reads back as the same float, with the
// point written as "_"; a whole number gets "_0". The float nearest 123456789 is 123456792, and
// 123456790 is the shorter number that still leads back to it.
TEST(ThresholdKeyTest, ShortestDecimalWithAPoint) {
  struct Case {
    float threshold;
    const char* key;
  };
  const Case kCases[] = {
      {0.0f, "bad_0_0"},
      {0.25f, "bad_0_25"},
      {0.5f, "bad_0_5"},
      {3.0f, "bad_3_0"},
      {12.5f, "bad_12_5"},
      // The float nearest 0.1 prints as 0.1, not as the double it widens to.
      {0.1f, "bad_0_1"},
      {0.001f, "bad_0_001"},
      // Never in exponent form, and of a large whole number the shortest
      // digits, not all of the float's exact ones (99999997952 for 1e11f).
      {1e6f, "bad_1000000_0"},
      {1e11f, "bad_100000000000_0"},
      {123456789.0f, "bad_123456790_0"},
      {1e20f, "bad_100000000000000000000_0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(c.key, ThresholdKey(c.threshold));
  }
}

// The key follows the threshold's pattern except that a whole number gets no "_0": 50 gives "a50",
// where a threshold of 3 gives "bad_3_0". The percentile keeps p itself as a double next to the
// fraction p / 100 as a float.
TEST(PercentileOfTest, KeyAndTheFloatNearestTheDecimalFraction) {
  struct Case {
    double p;
    const char* key;
    float fraction;
  };
  const Case kCases[] = {
      {50, "a50", 0.5f},
      {75, "a75", 0.75f},
      {12.5, "a12_5", 0.125f},
      {99.9, "a99_9", 0.999f},
      {99.99, "a99_99", 0.9999f},
      {0.1, "a0_1", 0.001f},
      {0.00001, "a0_00001", 1e-7f},
      // float(p) / 100 gives the float below 0.007, float(p) × 0.01f the
      // one below 0.1: neither is the nearest.
      {0.7, "a0_7", 0.007f},
      {10, "a10", 0.1f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(c.key, PercentileKey(c.p));
    const Percentile percentile = PercentileOf(c.p);
    EXPECT_EQ(c.p, percentile.value);
    // Exact equality on purpose: a fraction one float away from the nearest could move the index
    // computed from it to another rank.
    EXPECT_EQ(c.fraction, percentile.fraction);
  }
}

// The vectors are compared element by element, so the default keys must match the report's fields
// in order as well as in name.
TEST(MetricKeysOfTest, DefaultsAreTheElevenOfTheReport) {
  MetricKeys report_keys;
  for (const MetricField& metric : kMetricFields) {
    report_keys.push_back(metric.key);
  }
  EXPECT_EQ(report_keys, MetricKeysOf(MetricOptions()));
  EXPECT_TRUE(IsDefault(MetricOptions()));
}

TEST(MetricKeysOfTest, ThresholdsOutlierRateMeansPercentiles) {
  MetricOptions options;
  options.thresholds = {0.25f, 3.0f};
  options.has_outlier_rate = true;
  options.percentiles = {PercentileOf(75), PercentileOf(99.9)};
  // A maximum disparity adds no key of its own: the expected list holds only the coverage, the
  // thresholds, the outlier rate "d1", the two means and the percentiles.
  options.max_disparity = 200;
  EXPECT_EQ((MetricKeys{"coverage", "bad_0_25", "bad_3_0", "d1", "avgerr",
                        "rms", "a75", "a99_9"}),
            MetricKeysOf(options));
  EXPECT_FALSE(IsDefault(options));
}

TEST(IsDefaultTest, AnyChangeToTheValuesCounts) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(MetricOptions*);
    bool is_default;
  };
  const Case kCases[] = {
      {"percentiles made by PercentileOf",
       [](MetricOptions* o) {
         // Percentiles built anew with the default values still count as default: the values
         // decide, not whether the list was touched.
         o->percentiles = {PercentileOf(50), PercentileOf(90), PercentileOf(95),
                           PercentileOf(99)};
       },
       true},
      {"outlier rate", [](MetricOptions* o) { o->has_outlier_rate = true; },
       false},
      {"a maximum disparity",
       [](MetricOptions* o) { o->max_disparity = 1e30f; }, false},
      {"a threshold less", [](MetricOptions* o) { o->thresholds.pop_back(); },
       false},
      {"another threshold", [](MetricOptions* o) { o->thresholds[3] = 3; },
       false},
      {"a percentile more",
       [](MetricOptions* o) { o->percentiles.push_back(PercentileOf(99.9)); },
       false},
      {"another percentile",
       [](MetricOptions* o) { o->percentiles[0] = PercentileOf(75); }, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case changes a fresh set of defaults, so changes don't add up. The table relies on the
    // defaults having at least four thresholds and one percentile, since it writes thresholds[3]
    // and percentiles[0].
    MetricOptions options;
    c.change(&options);
    EXPECT_EQ(c.is_default, IsDefault(options));
  }
}

TEST(CheckMetricOptionsTest, AcceptsAndRefuses) {
  // One text covers every fault in the threshold values. That includes -0, which compares equal to
  // the accepted 0, so a plain test for values below 0 would let it through.
  const std::string kThresholdReason =
      "thresholds must be finite, not negative and strictly ascending";
  const std::string kPercentileReason =
      "percentiles must be above 0, below 100 and strictly ascending";
  const std::string kMaximumReason = "the maximum disparity must be above 0";
  // Exactly twelve, the most allowed. The refused list of thirteen adds 1e31f, which is finite and
  // still ascending, so only the count can be the reason.
  const std::vector<float> kTwelve = {0, 0.25f, 0.5f, 1,  2,  3,
                                      4, 5,     8,    16, 32, 1e30f};
  struct Case {
    const char* name;
    std::vector<float> thresholds;
    std::vector<double> percentiles;
    float max_disparity;
    std::string reason;  // empty when accepted
  };
  const Case kCases[] = {
      {"defaults", {0.5f, 1, 2, 4}, {50, 90, 95, 99}, kInfinity, ""},
      {"one of each", {0}, {0.1}, 0.001f, ""},
      {"twelve of each",
       kTwelve,
       {0.1, 1, 5, 10, 25, 33.3, 50, 66.7, 75, 90, 99.9, 99.99},
       1e6f,
       ""},
      {"no threshold", {}, {50}, kInfinity, "needs 1 to 12 thresholds"},
      {"thirteen thresholds",
       {0, 0.25f, 0.5f, 1, 2, 3, 4, 5, 8, 16, 32, 1e30f, 1e31f},
       {50},
       kInfinity,
       "needs 1 to 12 thresholds"},
      {"thresholds descending", {2, 1}, {50}, kInfinity, kThresholdReason},
      {"thresholds equal", {1, 1}, {50}, kInfinity, kThresholdReason},
      {"negative threshold", {-0.5f, 1}, {50}, kInfinity, kThresholdReason},
      {"threshold -0", {-0.0f}, {50}, kInfinity, kThresholdReason},
      {"NaN threshold", {1, kNan}, {50}, kInfinity, kThresholdReason},
      {"infinite threshold", {1, kInfinity}, {50}, kInfinity, kThresholdReason},
      {"no percentile", {1}, {}, kInfinity, "needs 1 to 12 percentiles"},
      {"thirteen percentiles",
       {1},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
       kInfinity,
       "needs 1 to 12 percentiles"},
      {"percentile 0", {1}, {0, 50}, kInfinity, kPercentileReason},
      {"percentile 100", {1}, {50, 100}, kInfinity, kPercentileReason},
      {"percentiles descending", {1}, {90, 50}, kInfinity, kPercentileReason},
      {"percentiles equal", {1}, {50, 50}, kInfinity, kPercentileReason},
      {"NaN percentile", {1}, {std::nan("")}, kInfinity, kPercentileReason},
      {"maximum disparity 0", {1}, {50}, 0, kMaximumReason},
      {"maximum disparity negative", {1}, {50}, -kInfinity, kMaximumReason},
      {"maximum disparity NaN", {1}, {50}, kNan, kMaximumReason},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    MetricOptions options;
    options.thresholds = c.thresholds;
    // The defaults already hold percentiles, and the loop below appends; without this the case's
    // own values would follow them. The thresholds are replaced by assignment and need no
    // clearing.
    options.percentiles.clear();
    for (const double p : c.percentiles) {
      // PercentileOf is also given 0, 100 and NaN here, so refusing them is left to
      // CheckMetricOptions.
      options.percentiles.push_back(PercentileOf(p));
    }
    options.max_disparity = c.max_disparity;
    // The marker shows that an accepted set leaves the reason untouched, while a refused one
    // replaces it with exactly the expected text.
    std::string reason = "unchanged";
    EXPECT_EQ(c.reason.empty(), CheckMetricOptions(options, &reason));
    EXPECT_EQ(c.reason.empty() ? "unchanged" : c.reason, reason);
  }
}

}  // namespace
