// End-to-end runs of disparity-eval-batch with --dense, and the note after
// a ranking of methods whose coverage differs: a fraction of covered pixels
// ranks first the method that leaves its uncertain pixels out.

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "util/file_util.h"
#include "util/image_util.h"
#include "util/process_util.h"

namespace {

constexpr float H = std::numeric_limits<float>::infinity();  // a hole

// One scene "s" of a row of 25 pixels, every true disparity 1 and every
// pixel non-occluded, and three methods: "full" covers every pixel and is
// bad (above 2) at 3; "filtered" leaves out those 3 and 2 good ones, so it
// has no bad pixel at a coverage of 20 / 25 = 0.8; "almost" leaves out one
// pixel of "full" (24 / 25 = 0.96, 0.04 from "full").
struct DenseBenchmark {
  ScratchDirectory scratch;
  std::string manifest = scratch.File("manifest.tsv");

  explicit DenseBenchmark(bool has_filtered) {
    std::vector<float> full(25, 1.5f);
    full[3] = full[10] = full[17] = 4;
    std::vector<float> filtered = full;
    filtered[3] = filtered[10] = filtered[17] = filtered[0] = filtered[1] = H;
    std::vector<float> almost = full;
    almost[24] = H;
    EXPECT_TRUE(WriteFile(scratch.File("g.pfm"),
                          PfmFile(25, 1, std::vector<float>(25, 1))));
    EXPECT_TRUE(WriteGrayPng(scratch.File("m.png"), 25, 1,
                             std::vector<uint8_t>(25, 255)));
    std::string text = "scene\tmethod\treconstruction\tground_truth\tmask\n";
    const std::pair<const char*, std::vector<float>*> kMethods[] = {
        {"full", &full}, {"filtered", &filtered}, {"almost", &almost}};
    for (const auto& method : kMethods) {
      if (!has_filtered && std::string(method.first) == "filtered") continue;
      const std::string file = std::string(method.first) + ".pfm";
      EXPECT_TRUE(
          WriteFile(scratch.File(file), PfmFile(25, 1, *method.second)));
      text +=
          std::string("s\t") + method.first + "\t" + file + "\tg.pfm\tm.png\n";
    }
    EXPECT_TRUE(WriteFile(manifest, text));
  }

  RunResult Run(std::vector<std::string> more) const {
    std::vector<std::string> arguments = {"--manifest", manifest};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunBatchTool(arguments);
  }
};

const char kNote[] =
    "Note: on scene s the coverage of non_occluded is 0.8 for filtered and "
    "1 for full, but bad_2_0 counts covered pixels only; to count holes as "
    "bad, compare with --dense (dense_bad_2_0) or --fill-holes.\n\n";

TEST(DenseRatesTest, HolesCountAsBadAndTheRatesRank) {
  DenseBenchmark bench(true);
  const std::string json = bench.scratch.File("r.json");
  const std::string csv = bench.scratch.File("r.csv");
  const RunResult run = bench.Run({"--dense", "--json", json, "--csv", csv,
                                   "--rank-by", "all.dense_bad_2_0"});
  ASSERT_EQ(0, run.exit_status) << run.standard_error;
  const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
  EXPECT_TRUE(report["options"]["dense"].get<bool>());
  // The errors are 0.5 (bad at no threshold) and 3 (bad at 0.5, 1 and 2,
  // not at 4). full: 3 bad of 25, no hole; filtered: no bad pixel, 5
  // holes; almost: 3 bad of 24 covered and 1 hole.
  struct Expected {
    const char* method;
    double bad_2_0;
    double dense[4];
  };
  const Expected kExpected[] = {
      {"full", 3.0 / 25, {3.0 / 25, 3.0 / 25, 3.0 / 25, 0}},
      {"filtered", 0, {5.0 / 25, 5.0 / 25, 5.0 / 25, 5.0 / 25}},
      {"almost", 3.0 / 24, {4.0 / 25, 4.0 / 25, 4.0 / 25, 1.0 / 25}},
  };
  ASSERT_EQ(3u, report["scenes"].size());
  for (size_t m = 0; m < 3; ++m) {
    const Expected& e = kExpected[m];
    SCOPED_TRACE(e.method);
    const nlohmann::json& all = report["scenes"][m]["all"];
    EXPECT_EQ(e.method, report["scenes"][m]["method"]);
    EXPECT_EQ(e.bad_2_0, all["bad_2_0"].get<double>());
    const char* kKeys[] = {"dense_bad_0_5", "dense_bad_1_0", "dense_bad_2_0",
                           "dense_bad_4_0"};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(e.dense[k], all[kKeys[k]].get<double>()) << kKeys[k];
    }
  }
  // By the dense rate full is best, then almost, then filtered; no note,
  // since holes count already.
  EXPECT_NE(std::string::npos,
            run.standard_output.find("Best by all.dense_bad_2_0:\nscene\tbest"
                                     "\tfull\tfiltered\talmost\ns\tfull\t"
                                     "0.12\t0.2\t0.16\n"));
  EXPECT_EQ(std::string::npos, run.standard_output.find("Note: on scene"));
  EXPECT_NE(std::string::npos,
            ReadFile(csv).find(",bad_4_0,dense_bad_0_5,dense_bad_1_0,"
                               "dense_bad_2_0,dense_bad_4_0,avgerr,"));
}

TEST(DenseRatesTest, ACoverageThatDiffersBringsTheNote) {
  struct Case {
    const char* name;
    bool has_filtered;
    std::vector<std::string> options;
    bool has_note;
  };
  const Case kCases[] = {
      {"0.8 against 1", true, {}, true},
      {"also with the dense rates given", true, {"--dense"}, true},
      {"0.04 apart", false, {}, false},
      {"holes filled", true, {"--fill-holes"}, false},
      {"ranked by the coverage",
       true,
       {"--rank-by", "non_occluded.coverage"},
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DenseBenchmark bench(c.has_filtered);
    const RunResult run = bench.Run(c.options);
    ASSERT_EQ(0, run.exit_status) << run.standard_error;
    const size_t at = run.standard_output.find(kNote);
    if (!c.has_note) {
      EXPECT_EQ(std::string::npos, run.standard_output.find("Note: on scene"))
          << run.standard_output;
      continue;
    }
    // After the ranking and its best methods, once, and last.
    EXPECT_NE(std::string::npos, at) << run.standard_output;
    EXPECT_LT(run.standard_output.find("Best by"), at);
    EXPECT_EQ(run.standard_output.size(), at + std::string(kNote).size());
  }
}

}  // namespace
