// What the batch tool's JSON says of the run, and the names it gives back:
// every one as given, since names and paths that are not UTF-8 are refused.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "util/file_util.h"
#include "util/image_util.h"
#include "util/process_util.h"

namespace {

// One 2 × 1 scene in a folder named `name` under the scratch directory.
struct OneScene {
  // Declared first because members are initialised in declaration order: `root` and `json` are
  // both computed from `scratch`.
  ScratchDirectory scratch;
  std::string root = scratch.path();
  // Only a path at first. The file appears once a run is given it as --json, and a later run with
  // the same path replaces its contents.
  std::string json = scratch.File("report.json");

  // The checks are EXPECT, as gtest's ASSERT macros cannot be used in a constructor. A failed
  // setup step is thus recorded, but the test goes on with the incomplete folder.
  explicit OneScene(const std::string& name) {
    const std::string folder = scratch.File(name);
    EXPECT_EQ(0, mkdir(folder.c_str(), 0700));
    EXPECT_TRUE(WriteFile(folder + "/r.pfm", PfmFile(2, 1, {1, 2})));
    EXPECT_TRUE(WriteFile(folder + "/g.pfm", PfmFile(2, 1, {1, 3})));
    EXPECT_TRUE(WriteGrayPng(folder + "/m.png", 2, 1, {255, 0}));
  }

  // Reads the file anew at each call, so a result must be taken before the next run writes there.
  // Parsing throws when the text is not JSON, which gtest reports as a failure of the test.
  nlohmann::json Report() const {
    return nlohmann::json::parse(ReadFile(json));
  }
};

TEST(JsonMetadataTest, RecordsTheToolTheOptionsAndTheInputs) {
  // The space also ends the escape \xA9; a hexadecimal digit put directly after it would be read
  // as part of the escape.
  const std::string name = "caf\xC3\xA9 1";  // UTF-8, given back as it is
  OneScene scene(name);
  const std::string folder = scene.root + "/" + name;
  const RunResult run =
      RunBatchTool({scene.root, "--reconstruction", "r.pfm", "--ground-truth",
                    "g.pfm", "--mask", "m.png", "--json", scene.json});
  // Stops here on failure, since without a report the parsing below would throw and hide the
  // tool's own message.
  ASSERT_EQ(0, run.exit_status) << run.standard_error;
  const nlohmann::json report = scene.Report();
  EXPECT_EQ(1, report["schema_version"]);
  EXPECT_EQ("disparity-eval-batch", report["tool"]);
  EXPECT_EQ(DISPARITY_EVAL_VERSION, report["version"]);
  // The command sets none of these options, so this is the full set of defaults. Whole objects are
  // compared: a key added to or dropped from the tool's options fails here, while the order of
  // keys and 1 against 1.0 make no difference.
  EXPECT_EQ(nlohmann::json::parse(R"({"non_occluded_ground_truth": false,
                                      "thresholds": [0.5, 1, 2, 4],
                                      "percentiles": [50, 90, 95, 99],
                                      "outlier_rate": false,
                                      "dense": false,
                                      "max_disparity": null,
                                      "scaled_reconstructions": false,
                                      "fill_holes": false,
                                      "regions": [],
                                      "disparity_bins": [],
                                      "runtime": false,
                                      "ground_truth_invalid": null})"),
            report["options"]);
  EXPECT_EQ(name, report["scenes"][0]["scene"]);
  // The extra parentheses keep the commas inside the braces from being read as separators of the
  // macro's arguments.
  EXPECT_EQ((nlohmann::json{{"reconstruction", folder + "/r.pfm"},
                            {"ground_truth", folder + "/g.pfm"},
                            {"mask", folder + "/m.png"}}),
            report["scenes"][0]["inputs"]);

  // A manifest with relative paths: they are given as the tool opened them,
  // relative to the folder of the manifest as it was named.
  const std::string manifest = scene.scratch.File("manifest.tsv");
  // The manifest lies beside the scene's folder, so `name`/r.pfm leads to the same file as
  // `folder`/r.pfm. The one ground truth serves in both columns, as only the recorded paths matter
  // here.
  ASSERT_TRUE(WriteFile(manifest,
                        "scene\treconstruction\tground_truth\t"
                        "non_occluded_ground_truth\n"
                        "one\t" +
                            name + "/r.pfm\t" + name + "/g.pfm\t" + name +
                            "/g.pfm\n"));
  ASSERT_EQ(
      0,
      RunBatchTool({"--manifest", manifest, "--json", scene.json}).exit_status);
  const nlohmann::json with_ground_truth = scene.Report();
  EXPECT_EQ(true, with_ground_truth["options"]["non_occluded_ground_truth"]);
  // No "mask" key may appear, not even as null, since the object must match exactly.
  EXPECT_EQ((nlohmann::json{{"reconstruction", folder + "/r.pfm"},
                            {"ground_truth", folder + "/g.pfm"},
                            {"non_occluded_ground_truth", folder + "/g.pfm"}}),
            with_ground_truth["scenes"][0]["inputs"]);
}

// The stray bytes show as every byte the tool prints from outside does
// (\xHH, lower-case; see EscapeControlCharacters).
TEST(JsonMetadataTest, RefusesNamesAndPathsThatAreNotUtf8) {
  OneScene scene("ok");
  const std::string manifest = scene.scratch.File("manifest.tsv");
  const std::string header = "scene\treconstruction\tground_truth\tmask\n";
  struct Case {
    const char* name;
    std::string line;
    std::string reason;
  };
  // Each row has one bad field. \xC3 opens a two-byte sequence, but a tab follows it; \xE9 opens a
  // three-byte one, but a dot follows; \xFF occurs nowhere in UTF-8. The last two name files that
  // do not exist, yet the encoding is what the message must give.
  const Case kCases[] = {
      {"scene name cut in a sequence", "caf\xC3\tok/r.pfm\tok/g.pfm\tok/m.png",
       "line 2: scene name \"caf\\xc3\" is not valid UTF-8"},
      {"Latin-1 path", "one\tok/r\xE9.pfm\tok/g.pfm\tok/m.png",
       "line 2: the reconstruction path \"" + scene.root +
           "/ok/r\\xe9.pfm\" is not valid UTF-8"},
      {"mask path", "one\tok/r.pfm\tok/g.pfm\tok/\xFF.png",
       "line 2: the mask path \"" + scene.root +
           "/ok/\\xff.png\" is not valid UTF-8"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFile(manifest, header + c.line + "\n"));
    const RunResult run = RunBatchTool({"--manifest", manifest});
    EXPECT_EQ(2, run.exit_status);
    EXPECT_EQ("", run.standard_output);
    // The whole of standard error is compared, so nothing may precede or follow this line.
    EXPECT_EQ("Cannot read the manifest: " + manifest + " (" + c.reason + ")\n",
              run.standard_error);
  }
  // A scene folder so named, in the folder form.
  OneScene latin("caf\xE9");
  const RunResult run =
      RunBatchTool({latin.root, "--reconstruction", "r.pfm", "--ground-truth",
                    "g.pfm", "--mask", "m.png"});
  EXPECT_EQ(2, run.exit_status);
  EXPECT_EQ("Cannot read the benchmark folder: " + latin.root +
                " (scene name \"caf\\xe9\" is not valid UTF-8)\n",
            run.standard_error);
}

TEST(ManifestColumnsTest, TheMaskOrTheNonOccludedGroundTruth) {
  ScratchDirectory scratch;
  const std::string manifest = scratch.File("manifest.tsv");
  struct Case {
    const char* header;
    const char* reason;
  };
  // The first header has both columns and the second has neither; "weight" does not stand in for
  // them.
  const Case kCases[] = {
      {"scene\treconstruction\tground_truth\tmask\tnon_occluded_ground_truth",
       "line 1: the columns \"mask\" and \"non_occluded_ground_truth\" "
       "exclude each other"},
      {"scene\treconstruction\tground_truth\tweight",
       "line 1: no column \"mask\" or \"non_occluded_ground_truth\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.header);
    // The header is the whole manifest, so the refusal has to come from the columns alone, without
    // a scene row or a map to open.
    ASSERT_TRUE(WriteFile(manifest, std::string(c.header) + "\n"));
    const RunResult run = RunBatchTool({"--manifest", manifest});
    EXPECT_EQ(2, run.exit_status);
    EXPECT_EQ("Cannot read the manifest: " + manifest + " (" + c.reason + ")\n",
              run.standard_error);
  }
}

}  // namespace
