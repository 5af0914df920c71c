// Paired tests between the methods of a run: the scenes each pair shares,
// those left out and why, the wins by the key's direction, one generator
// across the pairs, and the printed table and JSON.

#include "batch/paired_tests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "batch/paired_statistics.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kFailed = std::numeric_limits<double>::quiet_NaN();

// A method whose scenes s1, s2, ... have the weights `weights` and, for
// every key of both blocks, the values `values`; NaN marks a scene that
// failed.
MethodRun Method(const std::string& name, const std::vector<double>& weights,
                 const std::vector<double>& values) {
  MethodRun method;
  method.name = name;
  for (size_t i = 0; i < values.size(); ++i) {
    BatchScene scene;
    scene.name = "s" + std::to_string(i + 1);
    scene.method = name;
    scene.weight = weights[i];
    SceneOutcome outcome;
    outcome.is_evaluated = !std::isnan(values[i]);
    const MetricValues block(DefaultLayout().keys.size(), values[i]);
    outcome.blocks = {block, block};
    method.scenes.push_back(scene);
    method.outcomes.push_back(outcome);
  }
  method.means = ComputeWeightedMeans(method.scenes, method.outcomes);
  return method;
}

const BlockKey kBad2{0, 3};      // non_occluded.bad_2_0
const BlockKey kCoverage{0, 0};  // non_occluded.coverage

TEST(ComparePairsTest, LeavesOutScenesNotComparable) {
  // s2 failed for b, s3 weighs 0, s4 is infinite for a: only s1 and s5.
  const std::vector<double> weights = {1, 1, 0, 1, 3};
  const std::vector<MethodRun> methods = {
      Method("a", weights, {0.5, 0.5, 0.5, kInfinity, 0.25}),
      Method("b", weights, {0.25, kFailed, 0.125, 0.5, 0.5})};
  const PairedTests tests = ComparePairs(methods, DefaultLayout(), kBad2);
  ASSERT_EQ(1u, tests.pairs.size());
  const PairedTest& test = tests.pairs[0];
  EXPECT_EQ(2u, test.scenes);
  EXPECT_EQ(3u, test.left_out);
  // (1 × 0.25 + 3 × -0.25) / 4.
  EXPECT_EQ(-0.125, test.mean_difference);
  // Lower is better: b wins s1, a wins s5.
  EXPECT_EQ(1u, test.wins_a);
  EXPECT_EQ(1u, test.wins_b);
  EXPECT_EQ(1, test.p_value);
  EXPECT_LE(test.low, test.mean_difference);
  EXPECT_GE(test.high, test.mean_difference);
}

TEST(ComparePairsTest, CountsWinsByTheKeysDirectionAndSkipsTies) {
  const std::vector<double> weights(4, 1);
  const std::vector<MethodRun> methods = {
      Method("a", weights, {0.9, 0.8, 0.7, 0.5}),
      Method("b", weights, {0.5, 0.5, 0.5, 0.5})};
  // Higher coverage is better: a wins three, the fourth is a tie.
  const PairedTest coverage =
      ComparePairs(methods, DefaultLayout(), kCoverage).pairs[0];
  EXPECT_EQ(3u, coverage.wins_a);
  EXPECT_EQ(0u, coverage.wins_b);
  EXPECT_EQ(4u, coverage.scenes);
  // 2 × 1/8.
  EXPECT_EQ(0.25, coverage.p_value);
  const PairedTest bad = ComparePairs(methods, DefaultLayout(), kBad2).pairs[0];
  EXPECT_EQ(0u, bad.wins_a);
  EXPECT_EQ(3u, bad.wins_b);
}

TEST(ComparePairsTest, PairsInMethodOrderShareOneGenerator) {
  const std::vector<double> weights = {1, 2, 1};
  const std::vector<MethodRun> methods = {
      Method("a", weights, {0.1, 0.2, 0.4}),
      Method("b", weights, {0.3, 0.1, 0.2}),
      Method("c", weights, {0.2, 0.2, 0.2})};
  const PairedTests tests = ComparePairs(methods, DefaultLayout(), kBad2);
  ASSERT_EQ(3u, tests.pairs.size());
  const std::pair<size_t, size_t> kOrder[] = {{0, 1}, {0, 2}, {1, 2}};
  SplitMix64 generator{kBootstrapSeed};
  for (size_t p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(kOrder[p].first, tests.pairs[p].a);
    EXPECT_EQ(kOrder[p].second, tests.pairs[p].b);
    // The pair's interval is the one drawn after the pairs before it.
    PairedScenes scenes;
    for (size_t s = 0; s < 3; ++s) {
      const double a = methods[kOrder[p].first].outcomes[s].blocks[0][3];
      const double b = methods[kOrder[p].second].outcomes[s].blocks[0][3];
      scenes.weights.push_back(weights[s]);
      scenes.differences.push_back(a - b);
    }
    const BootstrapInterval interval =
        PairedBootstrapInterval(scenes, &generator);
    EXPECT_EQ(interval.low, tests.pairs[p].low);
    EXPECT_EQ(interval.high, tests.pairs[p].high);
  }
}

TEST(PrintPairedTestsTest, WritesALinePerPair) {
  const std::vector<double> weights = {1, 1};
  const std::vector<MethodRun> methods = {
      Method("a\tb", weights, {0.5, 0.5}),
      Method("c", weights, {kFailed, kFailed})};
  const PairedTests tests = ComparePairs(methods, DefaultLayout(), kBad2);
  std::ostringstream out;
  PrintPairedTests(methods, tests, DefaultLayout(), out);
  EXPECT_EQ(
      "Paired by non_occluded.bad_2_0 (A - B):\n"
      "a\tb\tscenes\tleft_out\tmean_difference\tinterval_low\t"
      "interval_high\twins_a\twins_b\tp_value\n"
      "a\\x09b\tc\t0\t2\t-\t-\t-\t0\t0\t1\n"
      "\n",
      out.str());
  const nlohmann::json json = PairedTestsJson(methods, tests, DefaultLayout());
  EXPECT_EQ(
      R"([{"a":"a\tb","b":"c","by":"non_occluded.bad_2_0","interval":null,)"
      R"("left_out":2,"mean_difference":null,"p_value":1.0,"scenes":0,)"
      R"("wins_a":0,"wins_b":0}])",
      json.dump());
}

}  // namespace
