// End-to-end runs of disparity-eval-batch with several methods: the tables
// of each method, the ranking, JSON, CSV and error curves; and the bytes of
// a run of one method, which are those the tool has always written.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "evaluation/error_curve.h"
#include "evaluation/metric_options.h"
#include "tools/synthetic_scene.h"
#include "util/file_util.h"
#include "util/process_util.h"

namespace {

// The golden files are read from the source tree, whose path the build passes in as a macro.
const std::string kExample =
    std::string(DISPARITY_EVAL_SOURCE_DIR) + "/examples/benchmark";

// A benchmark folder of three scenes, each with the reconstruction of
// method "a" (ra.pfm) and, but for s2, of method "b" (rb.pfm).
struct MethodBenchmark {
  // Must stay above `root`, whose initializer calls it: members are initialized in the order of
  // their declaration.
  ScratchDirectory scratch;
  std::string root = scratch.File("bench");

  // A failed EXPECT here marks the test as failed but does not stop it, so later failures in the
  // test may follow from one in this setup.
  MethodBenchmark() {
    EXPECT_EQ(0, mkdir(root.c_str(), 0700));
    for (int s = 1; s <= 3; ++s) {
      const std::string folder = root + "/s" + std::to_string(s);
      EXPECT_EQ(0, mkdir(folder.c_str(), 0700));
      const SyntheticScene scene = MakeSyntheticScene(40, 30, 20 + s);
      EXPECT_TRUE(WriteSyntheticScene(scene, folder));
      // WriteSyntheticScene uses a fixed name for the reconstruction; renaming it lets the files
      // of two methods lie in one folder.
      EXPECT_EQ(0, rename((folder + "/reconstruction.pfm").c_str(),
                          (folder + "/ra.pfm").c_str()));
      // Without rb.pfm in s2, method b covers two scenes of three, which gives the tests a method
      // that fails on one scene.
      if (s == 2) continue;
      SyntheticScene other = scene;
      other.reconstruction = MakeSmoothReconstruction(scene, 40 + s);
      // The second reconstruction is written by way of the scratch directory, and only that file
      // is moved into the scene's folder. Both places are under the scratch directory, as rename
      // does not work across file systems.
      EXPECT_TRUE(WriteSyntheticScene(other, scratch.path()));
      EXPECT_EQ(0, rename(scratch.File("reconstruction.pfm").c_str(),
                          (folder + "/rb.pfm").c_str()));
    }
  }

  // Puts `more` behind the two methods, so a further --method in it is a third one, as the test of
  // a repeated name needs.
  std::vector<std::string> Arguments(std::vector<std::string> more) const {
    std::vector<std::string> arguments = {
        root,       "--method",       "a=ra.pfm",         "--method",
        "b=rb.pfm", "--ground-truth", "ground_truth.pfm", "--mask",
        "mask.png"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  }

  // The run of one method alone, in the folder form.
  RunResult Alone(const std::string& file, std::vector<std::string> more) {
    // Uses --reconstruction instead of --method, so the output has no method heading and can serve
    // as the reference for one method's section of a larger run.
    std::vector<std::string> arguments = {root,
                                          "--reconstruction",
                                          file,
                                          "--ground-truth",
                                          "ground_truth.pfm",
                                          "--mask",
                                          "mask.png"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunBatchTool(arguments);
  }
};

// The JSON with the example's folder left out of its input paths, as a
// run in that folder writes them.
std::string ExampleJson(const std::string& path) {
  std::string json = ReadFile(path);
  const std::string folder = kExample + "/";
  // Each round removes one occurrence and shortens the text, so the loop ends. An input path such
  // as kExample + "/scene1/mask.png" becomes "scene1/mask.png".
  for (size_t at; (at = json.find(folder)) != std::string::npos;) {
    json.erase(at, folder.size());
  }
  return json;
}

TEST(BatchMethodsTest, OneMethodWritesTheBytesItAlwaysHas) {
  ScratchDirectory scratch;
  const std::string json = scratch.File("r.json");
  const std::string csv = scratch.File("r.csv");
  // The tables, the JSON and the CSV are each compared as a whole with a golden file, so any
  // change of format, order or rounding shows up here.
  const RunResult run = RunBatchTool(
      {"--manifest", kExample + "/manifest.tsv", "--json", json, "--csv", csv});
  EXPECT_EQ(0, run.exit_status) << run.standard_error;
  EXPECT_EQ(ReadFile(kExample + "/expected_tables.txt"), run.standard_output);
  EXPECT_EQ(ReadFile(kExample + "/expected.json"), ExampleJson(json));
  EXPECT_EQ(ReadFile(kExample + "/expected.csv"), ReadFile(csv));
  // Named with --method, a single method gives the same bytes too.
  const std::string weights = scratch.File("weights.tsv");
  // The folder form has no manifest to give weights, so scene2's weight of 2 comes from this file.
  // The run below could not match the golden files without it, hence the ASSERT.
  ASSERT_TRUE(WriteFile(weights, "scene2\t2\n"));
  const RunResult named =
      RunBatchTool({kExample, "--method", "baseline=reconstruction.pfm",
                    "--ground-truth", "ground_truth.pfm", "--mask", "mask.png",
                    "--weights", weights, "--json", json, "--csv", csv});
  EXPECT_EQ(0, named.exit_status) << named.standard_error;
  EXPECT_EQ(ReadFile(kExample + "/expected_tables.txt"), named.standard_output);
  EXPECT_EQ(ReadFile(kExample + "/expected.json"), ExampleJson(json));
  EXPECT_EQ(ReadFile(kExample + "/expected.csv"), ReadFile(csv));
}

TEST(BatchMethodsTest, EachMethodsTablesAreThoseOfItsRunAlone) {
  // The example's manifest of both methods, against the first method's
  // golden tables and a run of the second alone.
  const RunResult run = RunBatchTool({"--manifest", kExample + "/methods.tsv"});
  EXPECT_EQ(0, run.exit_status) << run.standard_error;
  const std::string baseline =
      "Method baseline:\n" + ReadFile(kExample + "/expected_tables.txt");
  // Position 0 means that the output starts with this section; finding it further on would fail.
  EXPECT_EQ(0u, run.standard_output.find(baseline));
  ScratchDirectory scratch;
  const std::string weights = scratch.File("weights.tsv");
  ASSERT_TRUE(WriteFile(weights, "scene2\t2\n"));
  // The same scenes and the same weight of scene2, with the second method's file as the only
  // reconstruction.
  const RunResult smooth =
      RunBatchTool({kExample, "--reconstruction", "reconstruction_smooth.pfm",
                    "--ground-truth", "ground_truth.pfm", "--mask", "mask.png",
                    "--weights", weights});
  // The second section must start exactly where the first ends, so nothing may stand between them.
  EXPECT_EQ(baseline.size(), run.standard_output.find("Method smooth:\n" +
                                                      smooth.standard_output));
  EXPECT_NE(std::string::npos,
            run.standard_output.find("Ranking:\nkey\tbaseline\tbaseline rank\t"
                                     "smooth\tsmooth rank\n"));
}

TEST(BatchMethodsTest, AMethodThatFailsOnASceneLeavesOnlyItsOwnMeans) {
  MethodBenchmark bench;
  const std::string json = bench.scratch.File("r.json");
  const std::string csv = bench.scratch.File("r.csv");
  const RunResult run =
      RunBatchTool(bench.Arguments({"--json", json, "--csv", csv}));
  // Status 1 tells that a scene failed while the rest was still evaluated; refused options give 2,
  // as RefusesWrongMethodOptions checks.
  EXPECT_EQ(1, run.exit_status);
  EXPECT_EQ("s2 (b): The scene folder " + bench.root + "/s2 lacks rb.pfm\n",
            run.standard_error);
  const std::string& out = run.standard_output;
  // Each method's tables are those of its run alone.
  const RunResult a = bench.Alone("ra.pfm", {});
  const RunResult b = bench.Alone("rb.pfm", {});
  // Both sections and the heading of the ranking are matched as one string from the start of the
  // output, so b's failure on s2 may add no line to either method's tables.
  EXPECT_EQ(0u, out.find("Method a:\n" + a.standard_output + "Method b:\n" +
                         b.standard_output + "Ranking:\n"));
  EXPECT_NE(std::string::npos,
            out.find("The methods were not evaluated on the same scenes (a: 3 "
                     "of 3, b: 2 of 3), so their means are not over the same "
                     "scenes.\n\nBest by non_occluded.bad_2_0:\n"
                     "scene\tbest\ta\tb\n"));
  // Only a has a result on s2, so it is the best there without a rival.
  EXPECT_NE(std::string::npos, out.find("\ns2\ta\t"));
  // The last character but one is a newline, as it is when a blank line closes the output.
  EXPECT_EQ('\n', out[out.size() - 2]);

  // The JSON: a method per scene, the means per method, as each alone.
  const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
  EXPECT_EQ((nlohmann::json{"a", "b"}), report["methods"]);
  // Three scenes times two methods, scene by scene with a before b. Entry 3 is therefore s2 with
  // b: the failed pair keeps its place and is marked as not evaluated.
  ASSERT_EQ(6u, report["scenes"].size());
  EXPECT_EQ("s2", report["scenes"][3]["scene"]);
  EXPECT_EQ("b", report["scenes"][3]["method"]);
  EXPECT_FALSE(report["scenes"][3]["evaluated"]);
  for (const char* method : {"a", "b"}) {
    SCOPED_TRACE(method);
    const std::string alone_json = bench.scratch.File("alone.json");
    // The letter of the method gives its file, ra.pfm or rb.pfm, and each round overwrites
    // alone.json.
    bench.Alone(std::string("r") + method + ".pfm", {"--json", alone_json});
    const nlohmann::json alone = nlohmann::json::parse(ReadFile(alone_json));
    // The whole objects are compared without a tolerance, so the mean of each method must come
    // from its own scenes alone.
    EXPECT_EQ(alone["weighted_mean"], report["weighted_mean"][method]);
  }
  // The CSV: a method column and a line per evaluated scene and block.
  const std::string table = ReadFile(csv);
  EXPECT_EQ(0u, table.find("scene,method,block,weight,coverage,"));
  // One header, then two blocks (non_occluded and all) for each of five evaluated pairs, three of
  // a and two of b: 11 lines. The failed pair has none.
  EXPECT_EQ(1 + 2 * 5, std::count(table.begin(), table.end(), '\n'));
  EXPECT_NE(std::string::npos, table.find("\ns3,b,all,1,"));
}

TEST(BatchMethodsTest, ErrorCurvesInTheJsonAreTheMeansOfTheScenes) {
  MethodBenchmark bench;
  const std::string json = bench.scratch.File("r.json");
  // The exit status is not checked, since s2 still fails for b; the JSON is written all the same.
  RunBatchTool(bench.Arguments({"--json", json, "--error-curves"}));
  const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
  // The fixed errors and the thresholds 0.5, 1, 2 and 4 among them.
  const std::vector<float> errors =
      ErrorCurveErrors(MetricOptions().thresholds);
  const size_t points = errors.size();
  // An ASSERT, because the loops below index the JSON arrays up to this count.
  ASSERT_EQ(44u, points);
  ASSERT_EQ(points, report["error_curve_errors"].size());
  for (size_t k = 0; k < points; ++k) {
    // Every float has an exact double, so the number read back from the JSON must be equal, not
    // just near.
    EXPECT_EQ(static_cast<double>(errors[k]),
              report["error_curve_errors"][k].get<double>());
  }
  for (const char* block : {"non_occluded", "all"}) {
    SCOPED_TRACE(block);
    // Method a's three scenes weigh 1 each.
    const nlohmann::json& mean = report["weighted_mean"]["a"]["error_curve"];
    ASSERT_EQ(points, mean[block].size());
    for (size_t k = 0; k < points; ++k) {
      double sum = 0;
      for (int s = 0; s < 3; ++s) {
        // The entries alternate between a and b, so those of method a are 0, 2 and 4.
        const nlohmann::json& scene = report["scenes"][2 * s];
        ASSERT_EQ(points, scene["error_curve"][block].size());
        sum += scene["error_curve"][block][k].get<double>();
      }
      // Compared exactly, which is why the sum runs in scene order and is divided once at the end:
      // floating-point additions in another order can differ in the last bit.
      EXPECT_EQ(sum / 3, mean[block][k].get<double>()) << k;
    }
  }
  // Entry 3 is the failed pair, s2 with b, which has no curve to report.
  EXPECT_FALSE(report["scenes"][3].contains("error_curve"));
}

TEST(BatchMethodsTest, EachMethodsImagesGoIntoAFolderOfItsOwn) {
  MethodBenchmark bench;
  const std::string images = bench.scratch.File("images");
  // A link planted at a scene's folder is not written through.
  const std::string elsewhere = bench.scratch.File("elsewhere");
  ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0700));
  ASSERT_EQ(0, mkdir(images.c_str(), 0700));
  // The link leads to a directory that exists and can be written, so creating s3/a would succeed
  // if links were followed. That makes the two s3 errors below proof that the link itself is
  // refused.
  ASSERT_EQ(0, symlink(elsewhere.c_str(), (images + "/s3").c_str()));
  const RunResult run =
      RunBatchTool(bench.Arguments({"--visualizations", images, "--training"}));
  EXPECT_EQ(1, run.exit_status);
  // The errors come in scene order and, within a scene, in method order; the failure on s2 does
  // not keep s3 from being tried.
  EXPECT_EQ("s2 (b): The scene folder " + bench.root +
                "/s2 lacks rb.pfm\n"
                "s3 (a): Cannot create the visualization directory: " +
                images +
                "/s3/a\n"
                "s3 (b): Cannot create the visualization directory: " +
                images + "/s3/b\n",
            run.standard_error);
  EXPECT_EQ((std::vector<std::string>{"a", "b"}),
            ListDirectory(images + "/s1"));
  // Seven of the nine default images: the reconstruction, four bad-pixel images and the two error
  // images. The ground truth and the holes belong to the report, which this run does not ask for.
  EXPECT_EQ(7u, ListDirectory(images + "/s1/a").size());
  EXPECT_EQ(7u, ListDirectory(images + "/s1/b").size());
  // Method b has no result on s2, so not even an empty folder is left for it.
  EXPECT_EQ((std::vector<std::string>{"a"}), ListDirectory(images + "/s2"));
  EXPECT_TRUE(ListDirectory(elsewhere).empty());
}

TEST(BatchMethodsTest, RankByChoosesTheKeyOfEachScenesBest) {
  MethodBenchmark bench;
  const RunResult run = RunBatchTool(bench.Arguments({"--rank-by", "all.rms"}));
  // The heading must carry the given key in place of the default, non_occluded.bad_2_0, with the
  // same columns below it.
  EXPECT_NE(std::string::npos, run.standard_output.find(
                                   "\nBest by all.rms:\nscene\tbest\ta\tb\n"));
}

TEST(BatchMethodsTest, RefusesWrongMethodOptions) {
  MethodBenchmark bench;
  // A method name one byte too long for a folder of images.
  const std::string long_name(256, 'm');
  const std::string long_manifest = bench.scratch.File("long.tsv");
  // The two rows name files that are not there, but the expected error is about the name's length,
  // so that check has to come before the files are missed.
  ASSERT_TRUE(WriteFile(long_manifest,
                        "scene\tmethod\treconstruction\tground_truth\tmask\n"
                        "s\t" +
                            long_name + "\tr\tg\tm\ns\tb\tr\tg\tm\n"));
  // One refused command line; `name` labels the case in a failure's trace, and only the first line
  // of the errors is compared, whatever follows it.
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string first_line;
  };
  // The cases built with bench.Arguments add one wrong option to a command line that is otherwise
  // complete, so the message can only be due to that option. For the repeated method, Arguments
  // already holds a=ra.pfm.
  const Case kCases[] = {
      {"no file",
       {bench.root, "--method", "a"},
       "disparity-eval-batch: --method takes NAME=FILE: a"},
      {"an empty file",
       {bench.root, "--method", "a="},
       "disparity-eval-batch: --method takes NAME=FILE: a="},
      {"a name with a slash",
       {bench.root, "--method", "a/b=ra.pfm"},
       "disparity-eval-batch: method name \"a/b\" is empty, \".\", \"..\" or "
       "has a /"},
      {"a method twice", bench.Arguments({"--method", "a=rb.pfm"}),
       "disparity-eval-batch: method \"a\" is given twice"},
      {"with --reconstruction", bench.Arguments({"--reconstruction", "ra.pfm"}),
       "disparity-eval-batch: --reconstruction and --method exclude each "
       "other"},
      {"with a manifest",
       {"--manifest", kExample + "/methods.tsv", "--method", "a=ra.pfm"},
       "disparity-eval-batch: --manifest takes no ROOT, file names, --method "
       "or --weights"},
      {"an unknown key", bench.Arguments({"--rank-by", "all.bad_3_0"}),
       "disparity-eval-batch: --rank-by takes BLOCK.KEY, such as "
       "non_occluded.bad_2_0: all.bad_3_0"},
      {"curves without JSON", bench.Arguments({"--error-curves"}),
       "disparity-eval-batch: --error-curves needs --json"},
      {"a title without a report", bench.Arguments({"--title", "T"}),
       "disparity-eval-batch: --title needs --report"},
      {"a method name too long for a folder",
       {"--manifest", long_manifest, "--report", bench.scratch.File("r")},
       "A method name longer than 255 bytes cannot be a folder of images: " +
           long_name},
      {"no method has all files",
       {bench.root, "--method", "x=rx.pfm", "--method", "y=ry.pfm",
        "--ground-truth", "ground_truth.pfm", "--mask", "mask.png"},
       "Cannot read the benchmark folder: " + bench.root +
           " (no folder holds ground_truth.pfm, mask.png and the "
           "reconstruction of any method)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const RunResult run = RunBatchTool(c.arguments);
    // Status 2 with an empty standard output means that the run was refused before any table was
    // printed.
    EXPECT_EQ(2, run.exit_status);
    EXPECT_EQ("", run.standard_output);
    // If the errors hold no newline, find gives npos and substr takes the whole text.
    EXPECT_EQ(c.first_line,
              run.standard_error.substr(0, run.standard_error.find('\n')));
  }
  // A report takes its date from SOURCE_DATE_EPOCH, which must be a
  // number.
  ASSERT_EQ(0, setenv("SOURCE_DATE_EPOCH", "yesterday", 1));
  const RunResult dated =
      RunBatchTool(bench.Arguments({"--report", bench.scratch.File("r")}));
  // Removed straight after the run, so that no later run started by this process inherits the bad
  // value.
  unsetenv("SOURCE_DATE_EPOCH");
  EXPECT_EQ(2, dated.exit_status);
  EXPECT_EQ("SOURCE_DATE_EPOCH is not a whole number of seconds since 1970.\n",
            dated.standard_error);
  // The date must be checked before the report's folder is created, so a refused run leaves
  // nothing behind.
  EXPECT_FALSE(FileExists(bench.scratch.File("r")));
}

}  // namespace
