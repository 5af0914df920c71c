// End-to-end runs of disparity-eval-batch --pooled: the means over all
// pixels of all scenes, held against the straightforward computation (every
// covered error of the scenes together, sorted, indexed by a scene's rule).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "evaluation/metric_options.h"
#include "reference/reference_evaluation.h"
#include "tools/synthetic_scene.h"
#include "util/file_util.h"
#include "util/process_util.h"

namespace {

// Three generated scenes of different sizes under a scratch folder, and
// their manifest; "d" weighs 0 and so takes no part.
struct PooledBench {
  // Must stay ahead of manifest, whose initialiser calls scratch.File: members are initialised in
  // order of declaration.
  ScratchDirectory scratch;
  // Kept in memory so that the reference can evaluate the same images the tool reads from disk.
  // Index i matches names[i].
  std::vector<SyntheticScene> scenes;
  std::vector<std::string> names = {"a", "b", "c", "d"};
  std::string manifest = scratch.File("manifest.tsv");

  // Writes each scene into a folder named after it and adds its manifest line. The loop runs over
  // names, so kSizes and kWeights need an entry for each name.
  PooledBench() {
    const int32_t kSizes[][2] = {{37, 23}, {64, 40}, {101, 57}, {20, 10}};
    std::string lines = "scene\treconstruction\tground_truth\tmask\tweight\n";
    // The hand computation takes no weights, so 1, 2 and 0.5 must make no difference to the pooled
    // values: each pixel counts once. A weight of 0 drops the scene altogether.
    const char* kWeights[] = {"1", "2", "0.5", "0"};
    for (size_t i = 0; i < names.size(); ++i) {
      scenes.push_back(MakeSyntheticScene(kSizes[i][0], kSizes[i][1], i + 11));
      const std::string folder = scratch.File(names[i]);
      EXPECT_EQ(0, mkdir(folder.c_str(), 0700));
      EXPECT_TRUE(WriteSyntheticScene(scenes.back(), folder));
      lines += names[i] + "\t" + folder + "/reconstruction.pfm\t" + folder +
               "/ground_truth.pfm\t" + folder + "/mask.png\t" + kWeights[i] +
               "\n";
    }
    EXPECT_TRUE(WriteFile(manifest, lines));
  }
};

// The pooled values of one block over the reference's blocks: the counts
// added, the sums added in scene order, the percentiles of all errors
// sorted together.
MetricValues PooledByHand(const std::vector<const ReferenceBlock*>& blocks,
                          const MetricOptions& options) {
  // Entry 0 counts the pixels, entry 1 the covered ones, and the rest are numerators of the shares
  // in key order. There must be at least one block, and all must come from the same options so
  // that their counts line up.
  std::vector<uint64_t> counts(blocks[0]->counts.size(), 0);
  double absolute = 0;
  double squared = 0;
  std::vector<float> errors;
  for (const ReferenceBlock* block : blocks) {
    for (size_t k = 0; k < counts.size(); ++k) counts[k] += block->counts[k];
    absolute += block->sum_of_absolute_errors;
    squared += block->sum_of_squared_errors;
    errors.insert(errors.end(), block->sorted_errors.begin(),
                  block->sorted_errors.end());
  }
  // Each block's errors are sorted only among themselves. The joined list has to be sorted again
  // before an index into it means a percentile.
  std::sort(errors.begin(), errors.end());
  const uint64_t pixels = counts[0];
  const uint64_t n = counts[1];
  // n divides the sums and shares below, and the percentiles need at least one error to pick.
  EXPECT_GT(n, 0u);
  EXPECT_EQ(n, errors.size());
  // The values are pushed in the order of MetricKeysOf, as BlockJson matches them by index:
  // coverage, shares, mean absolute error, root mean square, percentiles.
  MetricValues values = {n == pixels ? 1.0 : static_cast<double>(n) / pixels};
  for (size_t k = 2; k < counts.size(); ++k) {
    values.push_back(static_cast<double>(counts[k]) / n);
  }
  values.push_back(absolute / n);
  // The mean is narrowed to float before the root, which selects the float sqrt. The test compares
  // for equality, so a root taken in double could differ in the last digits.
  values.push_back(std::sqrt(static_cast<float>(squared / n)));
  for (const Percentile& p : options.percentiles) {
    // The product is taken in float, then floored. With n = 10 a fraction of 0.5 gives index 5,
    // the sixth smallest error, and a fraction of 1 gives 10, which is held at 9.
    const size_t index =
        static_cast<size_t>(std::floor(static_cast<float>(n) * p.fraction));
    values.push_back(errors[std::min<size_t>(index, n - 1)]);
  }
  return values;
}

// Pairs keys and values by index, so values must be at least as long as keys.
nlohmann::json BlockJson(const MetricKeys& keys, const MetricValues& values) {
  nlohmann::json block;
  for (size_t k = 0; k < keys.size(); ++k) block[keys[k]] = values[k];
  return block;
}

TEST(PooledMeansTest, EqualAllErrorsSortedTogether) {
  PooledBench bench;
  MetricOptions defaults;
  MetricOptions chosen;
  // These settings must say the same as the arguments of the "chosen metrics" case below, since
  // one drives the reference and the other the tool.
  chosen.has_outlier_rate = true;
  chosen.thresholds = {0.25f, 3};
  chosen.percentiles = {PercentileOf(10), PercentileOf(50), PercentileOf(97.5),
                        PercentileOf(99.9)};
  // The defaults run with one job and with three against the same expected values, so the pooled
  // result must not depend on the number of jobs.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const MetricOptions* options;
  } kCases[] = {
      {"defaults, one job", {"--jobs", "1"}, &defaults},
      {"defaults, three jobs", {"--jobs", "3"}, &defaults},
      {"chosen metrics",
       {"--outlier-rate", "--thresholds", "0.25,3", "--percentiles",
        "10,50,97.5,99.9"},
       &chosen},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string json = bench.scratch.File("r.json");
    std::vector<std::string> arguments = {"--manifest", bench.manifest,
                                          "--pooled", "--json", json};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const RunResult run = RunBatchTool(arguments);
    ASSERT_EQ(0, run.exit_status) << run.standard_error;
    // Three, not four: scene "d" weighs 0 and is left out of the pool.
    std::vector<ReferenceValues> reference(3);
    for (size_t i = 0; i < 3; ++i) {
      EvaluateByReference(bench.scenes[i].reconstruction,
                          bench.scenes[i].ground_truth, bench.scenes[i].mask,
                          *c.options, &reference[i]);
    }
    const MetricKeys keys = MetricKeysOf(*c.options);
    const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
    // JSON equality covers the set of keys as well as the exact numbers, so a missing or extra
    // metric fails too.
    EXPECT_EQ(BlockJson(keys, PooledByHand({&reference[0].non_occluded_block,
                                            &reference[1].non_occluded_block,
                                            &reference[2].non_occluded_block},
                                           *c.options)),
              report["pooled"]["non_occluded"]);
    EXPECT_EQ(BlockJson(keys, PooledByHand({&reference[0].all_block,
                                            &reference[1].all_block,
                                            &reference[2].all_block},
                                           *c.options)),
              report["pooled"]["all"]);
  }
}

TEST(PooledMeansTest, ALastLineOfEachTableAndLinesOfTheCsv) {
  PooledBench bench;
  const std::string csv = bench.scratch.File("r.csv");
  // The same run without --pooled supplies the lines that must stay unchanged.
  const RunResult plain = RunBatchTool({"--manifest", bench.manifest});
  const RunResult run =
      RunBatchTool({"--manifest", bench.manifest, "--pooled", "--csv", csv});
  ASSERT_EQ(0, run.exit_status) << run.standard_error;
  EXPECT_EQ("", run.standard_error);
  // Each table gains its last line and nothing else changes.
  std::istringstream with(run.standard_output);
  std::istringstream without(plain.standard_output);
  std::string line;
  std::string expected;
  std::vector<std::string> pooled_lines;
  while (std::getline(with, line)) {
    // The 12 characters are the 11 of "pooled mean" and the tab after it.
    if (line.compare(0, 12, "pooled mean\t") == 0) {
      pooled_lines.push_back(line);
      continue;
    }
    // Advances only for lines that are not pooled means, which keeps the two outputs in step.
    std::getline(without, expected);
    EXPECT_EQ(expected, line);
  }
  EXPECT_EQ(2u, pooled_lines.size());
  // The CSV's last two lines: no weight, then the values and counts.
  const std::string table = ReadFile(csv);
  // Starting at size − 2 skips the newline that ends the file. For "x\ny\nz\n", of size 6, last is
  // 3 and before is 1, so the final two lines start at 4 and 2.
  const size_t last = table.rfind('\n', table.size() - 2);
  const size_t before = table.rfind('\n', last - 1);
  EXPECT_EQ("pooled mean,non_occluded,,",
            table.substr(before + 1,
                         std::string("pooled mean,non_occluded,,").size()));
  EXPECT_EQ("pooled mean,all,,", table.substr(last + 1, 17));
}

TEST(PooledMeansTest, NoSceneMayBeNamedAsItsLine) {
  ScratchDirectory scratch;
  const std::string manifest = scratch.File("m.tsv");
  ASSERT_TRUE(WriteFile(manifest,
                        "scene\treconstruction\tground_truth\tmask\n"
                        "pooled mean\tr.pfm\tg.pfm\tm.png\n"));
  const RunResult run = RunBatchTool({"--manifest", manifest});
  EXPECT_EQ(2, run.exit_status);
  EXPECT_EQ("Cannot read the manifest: " + manifest +
                " (line 2: scene name \"pooled mean\" is the name of the "
                "means' row)\n",
            run.standard_error);
}

}  // namespace
