// End-to-end runs of disparity-eval-batch on benchmarks written by the test.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "evaluation/result_report.h"
#include "scene/scene_run.h"
#include "tools/synthetic_scene.h"
#include "util/file_util.h"
#include "util/process_util.h"

namespace {

// A benchmark of four scenes in folders under its root, and a manifest of
// them with weights: "alpha" and "beta" are ordinary, "gamma" covers no
// pixel (its reconstruction is all NaN, so its errors are infinite) and
// "broken" has no mask.
struct Benchmark {
  ScratchDirectory scratch;
  std::string root = scratch.File("benchmark");
  std::string manifest = scratch.File("benchmark/manifest.tsv");
  std::vector<std::string> names = {"alpha", "beta", "broken", "gamma"};
  std::vector<double> weights = {1, 3, 1, 0.5};

  Benchmark() {
    EXPECT_EQ(0, mkdir(root.c_str(), 0700));
    std::string manifest_text =
        "scene\treconstruction\tground_truth\tmask\tweight\n";
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string folder = root + "/" + names[i];
      EXPECT_EQ(0, mkdir(folder.c_str(), 0700));
      SyntheticScene scene = MakeSyntheticScene(40, 30, 11 + i);
      if (names[i] == "gamma") {
        scene.reconstruction.pixels.assign(
            scene.reconstruction.pixels.size(),
            std::numeric_limits<float>::quiet_NaN());
      }
      EXPECT_TRUE(WriteSyntheticScene(scene, folder));
      if (names[i] == "broken") {
        EXPECT_EQ(0, unlink((folder + "/mask.png").c_str()));
      }
      std::ostringstream weight;
      weight << weights[i];
      manifest_text += names[i] + "\t" + names[i] + "/reconstruction.pfm\t" +
                       names[i] + "/ground_truth.pfm\t" + names[i] +
                       "/mask.png\t" + weight.str() + "\n";
    }
    EXPECT_TRUE(WriteFile(manifest, manifest_text));
  }

  std::string Path(const std::string& name, const std::string& file) const {
    return root + "/" + name + "/" + file;
  }
};

uint64_t Bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

// A block of the JSON report as doubles, null read as infinity.
std::vector<double> JsonBlock(const nlohmann::json& block) {
  std::vector<double> values;
  for (const MetricField& metric : kMetricFields) {
    values.push_back(block[metric.key].is_null()
                         ? std::numeric_limits<double>::infinity()
                         : block[metric.key].get<double>());
  }
  return values;
}

std::vector<double> Values(const EvaluationResult& result) {
  std::vector<double> values;
  for (const MetricField& metric : kMetricFields) {
    values.push_back(result.*metric.field);
  }
  return values;
}

std::vector<uint64_t> AllBits(const std::vector<double>& values) {
  std::vector<uint64_t> bits;
  for (double value : values) bits.push_back(Bits(value));
  return bits;
}

// The text row that the tables hold for a block.
std::string TextRow(const std::string& name,
                    const std::vector<double>& values) {
  std::ostringstream row;
  row << name;
  for (double value : values) row << '\t' << value;
  return row.str();
}

TEST(BatchTest, ManifestRunMatchesTheSingleTool) {
  Benchmark benchmark;
  const std::string json_path = benchmark.scratch.File("report.json");
  const RunResult run = RunBatchTool(
      {"--manifest", benchmark.manifest, "--json", json_path, "--jobs", "3"});
  EXPECT_EQ(1, run.exit_status);
  EXPECT_EQ("broken: Cannot open or parse the non-occluded mask file: " +
                benchmark.Path("broken", "mask.png") + "\n",
            run.standard_error);
  const nlohmann::json report = nlohmann::json::parse(ReadFile(json_path));
  ASSERT_EQ(4u, report["scenes"].size());

  std::vector<double> sums[2] = {std::vector<double>(kMetricCount, 0),
                                 std::vector<double>(kMetricCount, 0)};
  double total_weight = 0;
  std::string expected_tables[2] = {"Non-occluded:\nscene", "All:\nscene"};
  for (std::string& table : expected_tables) {
    for (const MetricField& metric : kMetricFields)
      table += std::string("\t") + metric.key;
    table += "\n";
  }
  for (size_t i = 0; i < benchmark.names.size(); ++i) {
    const std::string& name = benchmark.names[i];
    SCOPED_TRACE(name);
    const nlohmann::json& scene = report["scenes"][i];
    EXPECT_EQ(name, scene["scene"]);
    EXPECT_EQ(benchmark.weights[i], scene["weight"].get<double>());
    // What disparity-eval computes for the scene, and what it prints.
    SceneRequest request;
    request.reconstruction_path = benchmark.Path(name, "reconstruction.pfm");
    request.ground_truth_path = benchmark.Path(name, "ground_truth.pfm");
    request.mask_path = benchmark.Path(name, "mask.png");
    SceneEvaluation evaluation;
    std::string message;
    const bool is_evaluated =
        EvaluateScene(request, &evaluation, &message) == SceneFailure::kNone;
    const RunResult single =
        RunTool({request.reconstruction_path, request.ground_truth_path,
                 request.mask_path});
    EXPECT_EQ(is_evaluated, scene["evaluated"].get<bool>());
    if (!is_evaluated) {
      EXPECT_EQ(std::vector<std::string>{message},
                scene["messages"].get<std::vector<std::string>>());
      EXPECT_EQ(message + "\n", single.standard_error);
      continue;
    }
    const std::vector<double> blocks[2] = {Values(evaluation.non_occluded),
                                           Values(evaluation.all)};
    EXPECT_EQ(AllBits(blocks[0]), AllBits(JsonBlock(scene["non_occluded"])));
    EXPECT_EQ(AllBits(blocks[1]), AllBits(JsonBlock(scene["all"])));
    std::ostringstream printed;
    printed << "Non-occluded:\n";
    PrintEvaluationResult(evaluation.non_occluded, printed);
    printed << "\nAll:\n";
    PrintEvaluationResult(evaluation.all, printed);
    printed << "\n";
    EXPECT_EQ(printed.str(), single.standard_output);
    for (int b = 0; b < 2; ++b) {
      expected_tables[b] += TextRow(name, blocks[b]) + "\n";
      for (int m = 0; m < kMetricCount; ++m) {
        if (benchmark.weights[i] > 0)
          sums[b][m] += benchmark.weights[i] * blocks[b][m];
      }
    }
    total_weight += benchmark.weights[i];
  }
  const char* kBlocks[] = {"non_occluded", "all"};
  for (int b = 0; b < 2; ++b) {
    std::vector<double> means = sums[b];
    for (double& mean : means) mean /= total_weight;
    EXPECT_EQ(AllBits(means),
              AllBits(JsonBlock(report["weighted_mean"][kBlocks[b]])));
    // gamma's infinite errors make those means infinite.
    EXPECT_TRUE(report["weighted_mean"][kBlocks[b]]["avgerr"].is_null());
    expected_tables[b] += TextRow("weighted mean", means) + "\n\n";
  }
  EXPECT_EQ(expected_tables[0] + expected_tables[1], run.standard_output);
}

TEST(BatchTest, FolderFormWithWeightsFileGivesTheSameReport) {
  Benchmark benchmark;
  const std::string weights = benchmark.scratch.File("weights.tsv");
  ASSERT_TRUE(WriteFile(weights, "scene\tweight\nbeta\t3\ngamma\t0.5\n"));
  const std::string json_manifest = benchmark.scratch.File("manifest.json");
  const std::string json_folder = benchmark.scratch.File("folder.json");
  const RunResult by_manifest =
      RunBatchTool({"--manifest", benchmark.manifest, "--json", json_manifest});
  // "broken" has no mask, so the folder form does not take it for a scene.
  const RunResult by_folder =
      RunBatchTool({benchmark.root, "--reconstruction", "reconstruction.pfm",
                    "--ground-truth", "ground_truth.pfm", "--mask", "mask.png",
                    "--weights", weights, "--json", json_folder});
  EXPECT_EQ(0, by_folder.exit_status) << by_folder.standard_error;
  EXPECT_EQ(by_manifest.standard_output, by_folder.standard_output);
  nlohmann::json manifest_report =
      nlohmann::json::parse(ReadFile(json_manifest));
  const nlohmann::json folder_report =
      nlohmann::json::parse(ReadFile(json_folder));
  manifest_report["scenes"].erase(2);  // broken
  EXPECT_EQ(manifest_report, folder_report);
}

TEST(BatchTest, OutputDoesNotDependOnTheJobs) {
  Benchmark benchmark;
  std::vector<std::string> outputs[2];
  for (const char* jobs : {"1", "8"}) {
    const std::string json =
        benchmark.scratch.File(std::string("r") + jobs + ".json");
    const std::string csv =
        benchmark.scratch.File(std::string("r") + jobs + ".csv");
    const RunResult run =
        RunBatchTool({"--manifest", benchmark.manifest, "--json", json, "--csv",
                      csv, "--jobs", jobs});
    outputs[jobs[0] == '1' ? 0 : 1] = {run.standard_output, run.standard_error,
                                       ReadFile(json), ReadFile(csv)};
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  // One CSV line per evaluated scene and block, after the header.
  EXPECT_EQ(7, std::count(outputs[0][3].begin(), outputs[0][3].end(), '\n'));
}

TEST(BatchTest, VisualizationsGoIntoOneFolderPerScene) {
  Benchmark benchmark;
  const std::string directory = benchmark.scratch.File("images");
  const RunResult run =
      RunBatchTool({"--manifest", benchmark.manifest, "--visualizations",
                    directory, "--training"});
  EXPECT_EQ(1, run.exit_status);
  EXPECT_EQ(7u, ListDirectory(directory + "/alpha").size());
  EXPECT_EQ(7u, ListDirectory(directory + "/gamma").size());
  EXPECT_TRUE(ListDirectory(directory + "/broken").empty());
}

TEST(BatchTest, ProgressLineOnlyOnATerminal) {
  Benchmark benchmark;
  // script(1) gives the command a terminal and copies what it shows.
  const std::string command = std::string(DISPARITY_EVAL_BATCH_BINARY) +
                              " --manifest " + benchmark.manifest +
                              " --jobs 1 > /dev/null";
  const RunResult run = RunProgram("script", {"-qec", command, "/dev/null"});
  EXPECT_NE(std::string::npos, run.standard_output.find("[4/4] gamma"));
  // The line is cleared before the messages of the failed scene.
  EXPECT_NE(std::string::npos,
            run.standard_output.find("\r\033[Kbroken: Cannot open"));
}

TEST(BatchTest, RefusesWrongCommandLinesAndManifests) {
  Benchmark benchmark;
  const std::string bad_manifest = benchmark.scratch.File("bad.tsv");
  ASSERT_TRUE(WriteFile(bad_manifest,
                        "scene\treconstruction\tground_truth\tmask\n"
                        "../escape\ta.pfm\tb.pfm\tc.png\n"));
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string first_line;
  };
  const Case kCases[] = {
      {"nothing",
       {},
       "disparity-eval-batch: give --manifest FILE, or ROOT "
       "with --reconstruction, --ground-truth and --mask"},
      {"unknown option",
       {"--frobnicate"},
       "disparity-eval-batch: unknown option or missing value: --frobnicate"},
      {"jobs zero",
       {"--manifest", benchmark.manifest, "--jobs", "0"},
       "disparity-eval-batch: --jobs takes a whole number from 1 to 1024"},
      {"training alone",
       {"--manifest", benchmark.manifest, "--training"},
       "disparity-eval-batch: --training needs --visualizations"},
      {"scene name leaving the folder",
       {"--manifest", bad_manifest},
       "Cannot read the manifest: " + bad_manifest +
           " (line 2: scene name \"../escape\" is empty, \".\", \"..\" or "
           "has a /)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const RunResult run = RunBatchTool(c.arguments);
    EXPECT_EQ(2, run.exit_status);
    EXPECT_EQ("", run.standard_output);
    EXPECT_EQ(c.first_line,
              run.standard_error.substr(0, run.standard_error.find('\n')));
  }
  const RunResult help = RunBatchTool({"--help"});
  EXPECT_EQ(0, help.exit_status);
  EXPECT_EQ(0u, help.standard_output.find("Usage: disparity-eval-batch"));
}

}  // namespace
