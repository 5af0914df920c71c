// The ranking of methods: ranks shared by ties, infinity last, coverage
// higher first, the best method of each scene, and the printed tables.

#include "batch/ranking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <sstream>

#include "evaluation/metric_fields.h"

namespace {

const RunLayout& Keys() { return DefaultLayout(); }

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The index of a key in kMetricFields, by linear search; -1 for a key the table lacks.
int MetricIndex(const char* key) {
  for (int m = 0; m < static_cast<int>(std::size(kMetricFields)); ++m) {
    if (std::string(kMetricFields[m].key) == key) return m;
  }
  return -1;
}

// A method whose every scene has, in both blocks, `value` for the key
// `key` and 0.5 for every other; NaN marks a scene that failed.
MethodRun Method(const std::string& name, const char* key,
                 const std::vector<double>& values) {
  MethodRun method;
  method.name = name;
  // Three names, so `values` may hold at most three entries per method; a longer list would read
  // past the array.
  const char* kScenes[] = {"s1", "s2", "s3"};
  for (size_t i = 0; i < values.size(); ++i) {
    BatchScene scene;
    scene.name = kScenes[i];
    scene.method = name;
    SceneOutcome outcome;
    // A failed scene keeps its NaN blocks; this flag is what marks it as not evaluated.
    outcome.is_evaluated = !std::isnan(values[i]);
    MetricValues block;
    // Filled in the order of the table, so that a value's position in the block is its
    // MetricIndex.
    for (const MetricField& metric : kMetricFields) {
      const double value = std::string(metric.key) == key ? values[i] : 0.5;
      block.push_back(value);
    }
    outcome.blocks = {block, block};
    method.scenes.push_back(scene);
    method.outcomes.push_back(outcome);
  }
  // Comes after the loop because the means are taken over all the scenes added there. The weights
  // stay at their default, so the scenes count alike: 0.25 and 0.5 give 0.375.
  method.means = ComputeWeightedMeans(method.scenes, method.outcomes);
  return method;
}

// The ranks of the methods for one key of the non-occluded block.
std::vector<int> RanksFor(const Ranking& ranking, const char* key) {
  // `keys` and `ranks` run in parallel: ranks[k] holds one rank per method, in the order of the
  // methods. An empty result means that the key was not ranked.
  for (size_t k = 0; k < ranking.keys.size(); ++k) {
    if (ranking.keys[k].block == 0 &&
        ranking.keys[k].metric == MetricIndex(key)) {
      return ranking.ranks[k];
    }
  }
  return {};
}

TEST(RankMethodsTest, RanksByEachKeyWithTiesAndInfinityLast) {
  const double kNaN = std::nan("");
  struct Case {
    const char* name;
    const char* key;
    std::vector<std::vector<double>> values;  // per method, per scene
    std::vector<int> ranks;
  };
  // Ranks come from the means over a method's scenes. Means of 1, 2 and 1 give ranks 1, 3 and 1:
  // the tie uses up rank 2. A single infinite scene makes the mean infinite, so {infinity, 1} and
  // {1, infinity} tie behind the finite method. A method without means gets 0 and takes no place,
  // so the others still rank from 1.
  const Case kCases[] = {
      {"lower avgerr first", "avgerr", {{2, 2}, {1, 1}, {3, 3}}, {2, 1, 3}},
      {"higher coverage first",
       "coverage",
       {{0.5, 0.5}, {1, 1}, {0.9, 0.9}},
       {3, 1, 2}},
      {"ties share a rank", "rms", {{1, 1}, {2, 2}, {1, 1}}, {1, 3, 1}},
      {"infinity last", "a99", {{kInfinity, 1}, {5, 5}, {1, 1}}, {3, 2, 1}},
      {"two infinities tie",
       "a99",
       {{kInfinity, 1}, {1, kInfinity}, {1, 1}},
       {2, 2, 1}},
      {"no means, no rank",
       "bad_2_0",
       {{kNaN, kNaN}, {0.2, 0.1}, {0.1, 0.1}},
       {0, 2, 1}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<MethodRun> methods;
    for (size_t m = 0; m < c.values.size(); ++m) {
      methods.push_back(Method("m" + std::to_string(m), c.key, c.values[m]));
    }
    // The ranks are looked up by the case's own key, whatever key the best of each scene is chosen
    // by.
    EXPECT_EQ(
        c.ranks,
        RanksFor(RankMethods(methods, Keys(), DefaultRankKey(Keys())), c.key));
  }
}

TEST(RankMethodsTest, FindsEachScenesBestAndWhetherTheScenesAreShared) {
  const double kNaN = std::nan("");
  const std::vector<MethodRun> methods = {
      Method("A", "bad_2_0", {0.1, 0.3, 0.2}),
      Method("B", "bad_2_0", {0.2, 0.3, kNaN}),
  };
  const Ranking ranking = RankMethods(methods, Keys(), DefaultRankKey(Keys()));
  EXPECT_EQ((std::vector<std::string>{"s1", "s2", "s3"}), ranking.scene_names);
  // By method index: A wins s1 with 0.1 against 0.2, both have 0.3 on s2, and A stands alone on
  // s3, where B failed.
  EXPECT_EQ((std::vector<std::vector<size_t>>{{0}, {0, 1}, {0}}), ranking.best);
  EXPECT_EQ((std::vector<size_t>{3, 2}), ranking.evaluated_counts);
  // B was evaluated on two scenes and A on three, so their means do not cover the same ones.
  EXPECT_FALSE(ranking.shares_scenes);
  // Another key: on coverage (0.5 everywhere) every scene is a tie.
  BlockKey coverage;
  ASSERT_TRUE(ParseBlockKey("all.coverage", Keys(), &coverage));
  EXPECT_EQ((std::vector<std::vector<size_t>>{{0, 1}, {0, 1}, {0}}),
            RankMethods(methods, Keys(), coverage).best);
}

TEST(PrintRankingTest, PrintsTheRanksTheNoteAndTheBestOfEachScene) {
  const double kNaN = std::nan("");
  const std::vector<MethodRun> methods = {
      Method("A", "bad_2_0", {0.25, 0.5}),
      Method("B", "bad_2_0", {0.125, kNaN}),
  };
  std::ostringstream out;
  PrintRanking(methods, RankMethods(methods, Keys(), DefaultRankKey(Keys())),
               out);
  // The expected lines are built from kMetricFields, so a metric added to the table is expected
  // here without a change to this test.
  std::string expected = "Ranking:\nkey\tA\tA rank\tB\tB rank\n";
  for (const char* block : {"non_occluded", "all"}) {
    for (const MetricField& metric : kMetricFields) {
      expected += std::string(block) + "." + metric.key;
      // A's bad_2_0 mean is (0.25 + 0.5) ÷ 2 = 0.375, B's 0.125.
      expected += std::string(metric.key) == "bad_2_0"
                      ? "\t0.375\t2\t0.125\t1\n"
                      : "\t0.5\t1\t0.5\t1\n";
    }
  }
  // B ranks first on a mean over s1 alone, while A's also covers the harder s2; the note warns of
  // such comparisons. In the table of scenes, B's failed s2 shows as a dash and A is the best
  // there.
  expected +=
      "The methods were not evaluated on the same scenes (A: 2 of 2, B: 1 of "
      "2), so their means are not over the same scenes.\n\n"
      "Best by non_occluded.bad_2_0:\n"
      "scene\tbest\tA\tB\n"
      "s1\tB\t0.25\t0.125\n"
      "s2\tA\t0.5\t-\n\n";
  EXPECT_EQ(expected, out.str());
}

TEST(ParseBlockKeyTest, TakesABlockAndAKeyOfTheTable) {
  for (const MetricField& metric : kMetricFields) {
    for (const char* block : {"non_occluded", "all"}) {
      const std::string name = std::string(block) + "." + metric.key;
      BlockKey key;
      // Parsing and naming have to be inverse to each other for every key of both blocks.
      ASSERT_TRUE(ParseBlockKey(name, Keys(), &key)) << name;
      EXPECT_EQ(name, BlockKeyName(key, Keys()));
    }
  }
  BlockKey key;
  // In turn: nothing, a key without its block, a block without a key, an unknown block, an unknown
  // key, a trailing space and the wrong case. Names are matched exactly, without trimming.
  for (const char* text : {"", "bad_2_0", "non_occluded", "nocc.bad_2_0",
                           "all.bad_3_0", "all.bad_2_0 ", "ALL.rms"}) {
    EXPECT_FALSE(ParseBlockKey(text, Keys(), &key)) << text;
  }
}

}  // namespace
