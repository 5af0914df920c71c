/*
 * Tests the methods of a run against each other, two at a time, on the scenes they share. The
 * outcomes are first laid out as a table with a row per scene name and a column per method; each
 * pair then reduces its two columns to weights and differences, which go to the bootstrap and the
 * sign test. One random generator runs through all the pairs, so it must not be copied or reseeded
 * between them. The results hold method indices, not names, so the printer and the JSON writer
 * need the same method list that was compared.
 */
#include "batch/paired_tests.h"

#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "batch/escaped_text.h"
#include "batch/paired_statistics.h"

namespace {

// A method's value of the key on a scene, and the scene's weight; absent
// when the method was not evaluated there.
struct SceneValue {
  bool is_present = false;
  double weight = 0;
  double value = 0;
};

// Each method's value on every scene name of the run, in its order.
std::vector<std::vector<SceneValue>> ValuesByScene(
    const std::vector<MethodRun>& methods, const BlockKey& by) {
  std::map<std::string, size_t> index_of;
  std::vector<std::vector<SceneValue>> values;
  for (size_t m = 0; m < methods.size(); ++m) {
    for (size_t i = 0; i < methods[m].scenes.size(); ++i) {
      const BatchScene& scene = methods[m].scenes[i];
      // values.size() is the index the next row would get, and insert keeps the old index when the
      // name is known. A row is added just when the name is new, so index and row stay in step.
      const auto found = index_of.insert({scene.name, values.size()});
      if (found.second) values.emplace_back(methods.size());
      const SceneOutcome& outcome = methods[m].outcomes[i];
      // The row exists by now, so a scene that no method could evaluate still counts as left out
      // of each pair.
      if (!outcome.is_evaluated) continue;
      values[found.first->second][m] = {true, scene.weight,
                                        outcome.blocks[by.block][by.metric]};
    }
  }
  return values;
}

// Only a's weight is tested, as ComparePair weights the pair by it alone. Finite values keep
// infinity minus infinity, a NaN, out of the differences.
bool IsComparable(const SceneValue& a, const SceneValue& b) {
  return a.is_present && b.is_present && a.weight > 0 &&
         std::isfinite(a.value) && std::isfinite(b.value);
}

PairedTest ComparePair(const std::vector<std::vector<SceneValue>>& values,
                       size_t a, size_t b, bool is_higher_better,
                       SplitMix64* generator) {
  PairedTest test;
  test.a = a;
  test.b = b;
  PairedScenes scenes;
  for (const std::vector<SceneValue>& scene : values) {
    if (!IsComparable(scene[a], scene[b])) {
      ++test.left_out;
      continue;
    }
    scenes.weights.push_back(scene[a].weight);
    scenes.differences.push_back(scene[a].value - scene[b].value);
    // A tie adds to neither count yet stays in the mean: the value pairs 3, 2 and 2, 2 give two
    // scenes but one win.
    test.wins_a += IsBetter(scene[a].value, scene[b].value, is_higher_better);
    test.wins_b += IsBetter(scene[b].value, scene[a].value, is_higher_better);
  }
  test.scenes = scenes.differences.size();
  test.mean_difference = WeightedMeanDifference(scenes);
  const BootstrapInterval interval = PairedBootstrapInterval(scenes, generator);
  test.low = interval.low;
  test.high = interval.high;
  test.p_value = SignTestPValue(test.wins_a, test.wins_b);
  return test;
}

// A stream of its own keeps the output's format flags from changing the digits. The default
// precision is six: 0.0123456789 becomes 0.0123457.
std::string Shown(double value) {
  if (std::isnan(value)) return "-";
  std::ostringstream text;
  text << value;
  return text.str();
}

// JSON has no way to write NaN or infinity, so both become null.
nlohmann::json Number(double value) {
  return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(nullptr);
}

}  // namespace

PairedTests ComparePairs(const std::vector<MethodRun>& methods,
                         const RunLayout& layout, const BlockKey& by) {
  PairedTests tests;
  tests.by = by;
  const std::vector<std::vector<SceneValue>> values =
      ValuesByScene(methods, by);
  const bool is_higher_better = IsHigherBetter(layout.keys[by.metric]);
  SplitMix64 generator{kBootstrapSeed};
  for (size_t a = 0; a < methods.size(); ++a) {
    for (size_t b = a + 1; b < methods.size(); ++b) {
      tests.pairs.push_back(
          ComparePair(values, a, b, is_higher_better, &generator));
    }
  }
  return tests;
}

void PrintPairedTests(const std::vector<MethodRun>& methods,
                      const PairedTests& tests, const RunLayout& layout,
                      std::ostream& out) {
  out << "Paired by " << BlockKeyName(tests.by, layout)
      << " (A - B):" << std::endl;
  out << "a\tb\tscenes\tleft_out\tmean_difference\tinterval_low\t"
         "interval_high\twins_a\twins_b\tp_value"
      << std::endl;
  for (const PairedTest& test : tests.pairs) {
    out << EscapeControlCharacters(methods[test.a].name) << '\t'
        << EscapeControlCharacters(methods[test.b].name) << '\t' << test.scenes
        << '\t' << test.left_out << '\t' << Shown(test.mean_difference) << '\t'
        << Shown(test.low) << '\t' << Shown(test.high) << '\t' << test.wins_a
        << '\t' << test.wins_b << '\t' << Shown(test.p_value) << std::endl;
  }
  out << std::endl;
}

nlohmann::json PairedTestsJson(const std::vector<MethodRun>& methods,
                               const PairedTests& tests,
                               const RunLayout& layout) {
  nlohmann::json pairs = nlohmann::json::array();
  for (const PairedTest& test : tests.pairs) {
    nlohmann::json pair;
    pair["a"] = methods[test.a].name;
    pair["b"] = methods[test.b].name;
    pair["by"] = BlockKeyName(tests.by, layout);
    pair["scenes"] = test.scenes;
    pair["left_out"] = test.left_out;
    pair["mean_difference"] = Number(test.mean_difference);
    // Without scenes both ends are NaN, so one null takes the place of the whole array.
    pair["interval"] = test.scenes == 0
                           ? nlohmann::json(nullptr)
                           : nlohmann::json::array({test.low, test.high});
    pair["wins_a"] = test.wins_a;
    pair["wins_b"] = test.wins_b;
    pair["p_value"] = test.p_value;
    pairs.push_back(pair);
  }
  return pairs;
}
