#include "batch/weighted_means.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "evaluation/metric_fields.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A block with every metric set to `value`.
MetricValues Block(double value) { return MetricValues(kMetricCount, value); }

struct SceneCase {
  double weight;
  bool is_evaluated;
  MetricValues non_occluded;
  MetricValues all;
};

WeightedMeans MeansOf(const std::vector<SceneCase>& cases) {
  std::vector<BatchScene> scenes;
  std::vector<SceneOutcome> outcomes;
  for (const SceneCase& c : cases) {
    BatchScene scene;
    scene.weight = c.weight;
    scenes.push_back(scene);
    SceneOutcome outcome;
    outcome.is_evaluated = c.is_evaluated;
    outcome.blocks = {c.non_occluded, c.all};
    outcomes.push_back(outcome);
  }
  return ComputeWeightedMeans(scenes, outcomes);
}

void ExpectBlock(double value, const MetricValues& values) {
  ASSERT_EQ(static_cast<size_t>(kMetricCount), values.size());
  for (int m = 0; m < kMetricCount; ++m) {
    EXPECT_EQ(value, values[m]) << kMetricFields[m].key;
  }
}

TEST(ComputeWeightedMeansTest, WeighsTheEvaluatedScenes) {
  // (1 × 0.5 + 3 × 1) ÷ 4 = 0.875 and (1 × 2 + 3 × 6) ÷ 4 = 5. The scene
  // of weight 0 holds infinity and takes no part (0 × infinity would be
  // NaN), nor does the failed scene, whatever its record holds.
  const WeightedMeans means = MeansOf({
      {1, true, Block(0.5), Block(2)},
      {0, true, Block(kInfinity), Block(kInfinity)},
      {3, true, Block(1), Block(6)},
      {5, false, Block(1e9), Block(1e9)},
  });
  ASSERT_TRUE(means.has_means);
  ExpectBlock(0.875, means.blocks[0]);
  ExpectBlock(5, means.blocks[1]);
}

TEST(ComputeWeightedMeansTest, AnInfiniteValueMakesItsMeanInfinite) {
  EvaluationResult with_infinity = ResultOf(Block(0.25));
  with_infinity.avgerr = kInfinity;
  const MetricValues errors = ValuesOf(with_infinity);
  const WeightedMeans means = MeansOf(
      {{1, true, errors, Block(0.25)}, {3, true, Block(0.75), Block(0.75)}});
  ASSERT_TRUE(means.has_means);
  EXPECT_EQ(kInfinity, ResultOf(means.blocks[0]).avgerr);
  // (0.25 + 3 × 0.75) ÷ 4 = 0.625.
  EXPECT_EQ(0.625, ResultOf(means.blocks[0]).coverage);
  ExpectBlock(0.625, means.blocks[1]);
}

TEST(ComputeWeightedMeansTest, NoMeansWithoutAWeightedEvaluatedScene) {
  const struct {
    const char* name;
    std::vector<SceneCase> scenes;
  } kCases[] = {
      {"no scene", {}},
      {"only weight 0", {{0, true, Block(1), Block(1)}}},
      {"only failed scenes", {{1, false, Block(1), Block(1)}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(MeansOf(c.scenes).has_means);
  }
}

TEST(ComputeWeightedMeansTest, WeightsAtTheEndsOfTheRangeStayRight) {
  // Two weights of 2^1023 add up to more than a double holds, and three
  // times 2^-1070 is below the normal doubles; scaled by a power of two,
  // they give exactly the means of weights 1 and 1, and 1 and 3.
  const double kTiny = std::ldexp(1.0, -1070);
  const struct {
    const char* name;
    double first_weight;
    double second_weight;
    double mean;
  } kExactCases[] = {
      {"2^1023 twice", std::ldexp(1.0, 1023), std::ldexp(1.0, 1023), 0.75},
      {"2^-1070 and three times that", kTiny, 3 * kTiny, 0.875},
  };
  for (const auto& c : kExactCases) {
    SCOPED_TRACE(c.name);
    const WeightedMeans means =
        MeansOf({{c.first_weight, true, Block(0.5), Block(0.5)},
                 {c.second_weight, true, Block(1), Block(1)}});
    ASSERT_TRUE(means.has_means);
    ExpectBlock(c.mean, means.blocks[0]);
    ExpectBlock(c.mean, means.blocks[1]);
  }
  // Weights that are no power of two round like any others: the mean of
  // 0.5 and 1 is 0.75 to the last bits.
  for (const double weight : {1.7e308, std::numeric_limits<double>::max()}) {
    SCOPED_TRACE(weight);
    const WeightedMeans means = MeansOf({{weight, true, Block(0.5), Block(0.5)},
                                         {weight, true, Block(1), Block(1)}});
    ASSERT_TRUE(means.has_means);
    for (const double value : means.blocks[0]) {
      EXPECT_DOUBLE_EQ(0.75, value);
    }
  }
}

TEST(ComputeWeightedMeansTest, AWeightScaledToZeroStillCarriesInfinity) {
  // 1e-300 scaled down with 1.7e308 becomes 0; its infinite error must
  // still make the mean infinite, not NaN.
  const WeightedMeans means =
      MeansOf({{1.7e308, true, Block(1), Block(1)},
               {1e-300, true, Block(kInfinity), Block(0)}});
  ASSERT_TRUE(means.has_means);
  ExpectBlock(kInfinity, means.blocks[0]);
  ExpectBlock(1, means.blocks[1]);
}

TEST(ComputeWeightedMeansTest, OrdinaryWeightsKeepTheirBits) {
  // No scaling for these: the sum of weighted values over the sum of the
  // weights, in scene order, as the means were always computed.
  const double kWeights[] = {0.1, 0.7, 1e-5, 3e6};
  const double kValues[] = {0.3, 1.0 / 3, 2.0 / 7, 0.9};
  std::vector<SceneCase> scenes;
  double sum = 0;
  double total = 0;
  for (int i = 0; i < 4; ++i) {
    scenes.push_back({kWeights[i], true, Block(kValues[i]), Block(0)});
    sum += kWeights[i] * kValues[i];
    total += kWeights[i];
  }
  const WeightedMeans means = MeansOf(scenes);
  ExpectBlock(sum / total, means.blocks[0]);
}

}  // namespace

namespace {

SceneOutcome WithCurves(double non_occluded, double all) {
  SceneOutcome outcome;
  outcome.is_evaluated = true;
  outcome.non_occluded_curve.assign(ErrorCurveErrors().size(), non_occluded);
  outcome.all_curve.assign(ErrorCurveErrors().size(), all);
  outcome.all_curve.back() = 1;
  return outcome;
}

TEST(ComputeWeightedMeansTest, WeighsTheCurvesPointByPoint) {
  std::vector<BatchScene> scenes(4);
  scenes[0].weight = 1;
  scenes[1].weight = 3;
  scenes[2].weight = 0;
  scenes[3].weight = 5;
  std::vector<SceneOutcome> outcomes = {
      WithCurves(0.5, 0.25), WithCurves(1, 0.75), WithCurves(0.125, 0.125),
      WithCurves(0, 0)};
  outcomes[3].is_evaluated = false;
  const WeightedMeans means = ComputeWeightedMeans(scenes, outcomes);
  // (1 × 0.5 + 3 × 1) ÷ 4 = 0.875; (1 × 0.25 + 3 × 0.75) ÷ 4 = 0.625.
  ErrorCurve all(ErrorCurveErrors().size(), 0.625);
  all.back() = 1;
  EXPECT_EQ(ErrorCurve(ErrorCurveErrors().size(), 0.875),
            means.non_occluded_curve);
  EXPECT_EQ(all, means.all_curve);
  // A scene without curves leaves the means without them.
  outcomes[1].all_curve.clear();
  EXPECT_TRUE(ComputeWeightedMeans(scenes, outcomes).all_curve.empty());
}

}  // namespace

TEST(ComputeWeightedMeansTest, ABlockWithoutPixelsTakesNoPartInItsMean) {
  // Scene 2's first block has no pixel: that mean is (1 × 0.5 + 3 × 1) ÷ 4
  // over scenes 1 and 3, the second block's (0.5 + 2 × 1 + 3 × 1) ÷ 6 over
  // all three. A block without a pixel in every scene has no mean.
  std::vector<BatchScene> scenes(3);
  std::vector<SceneOutcome> outcomes(3);
  const double kWeights[] = {1, 2, 3};
  const double kValues[] = {0.5, kInfinity, 1};
  for (size_t i = 0; i < 3; ++i) {
    scenes[i].weight = kWeights[i];
    outcomes[i].is_evaluated = true;
    outcomes[i].blocks = {Block(kValues[i]), Block(i == 0 ? 0.5 : 1),
                          Block(kInfinity)};
    outcomes[i].counts.resize(3);
    outcomes[i].counts[0].pixels = i == 1 ? 0 : 4;
    outcomes[i].counts[1].pixels = 4;
  }
  const WeightedMeans means = ComputeWeightedMeans(scenes, outcomes);
  ASSERT_TRUE(means.has_means);
  ExpectBlock(0.875, means.blocks[0]);
  ExpectBlock(5.5 / 6, means.blocks[1]);
  EXPECT_TRUE(means.blocks[2].empty());
  EXPECT_EQ((std::vector<size_t>{2, 3, 0}), means.block_scenes);
  EXPECT_EQ(3u, means.scene_count);
}
