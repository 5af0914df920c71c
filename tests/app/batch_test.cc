// End-to-end runs of disparity-eval-batch on benchmarks written by the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "batch/batch_run.h"
#include "batch/csv_report.h"
#include "batch/json_document.h"
#include "batch/json_report.h"
#include "batch/manifest.h"
#include "batch/methods.h"
#include "batch/scene_list.h"
#include "batch/text_tables.h"
#include "batch/weighted_means.h"
#include "scene/result_block.h"
#include "tools/synthetic_scene.h"
#include "util/file_util.h"
#include "util/image_util.h"
#include "util/process_util.h"

namespace {

// A benchmark of four scenes in folders under its root, and a manifest of
// them with weights: "alpha" and "beta" are ordinary, "gamma" covers no
// pixel (its reconstruction is all NaN, so its errors are infinite) and
// "broken" has no mask.
struct Benchmark {
  // The scratch folder has to stay the first member: members are initialised in the order of their
  // declaration, and the default values of root and manifest call scratch.File().
  ScratchDirectory scratch;
  std::string root = scratch.File("benchmark");
  std::string manifest = scratch.File("benchmark/manifest.tsv");
  // Entry i of names belongs to entry i of weights. The order matters too:
  // FolderFormWithWeightsFileGivesTheSameReport compares a manifest run with a folder run as a
  // whole and finds "broken" at index 2 of the report, so the manifest has to list the scenes in
  // the order in which the folder form does.
  std::vector<std::string> names = {"alpha", "beta", "broken", "gamma"};
  std::vector<double> weights = {1, 3, 1, 0.5};

  // The checks are EXPECT and not ASSERT because googletest's fatal assertions return from the
  // function, which a constructor does not allow. A failed step is therefore recorded and the
  // constructor goes on.
  Benchmark() {
    EXPECT_EQ(0, mkdir(root.c_str(), 0700));
    std::string manifest_text =
        "scene\treconstruction\tground_truth\tmask\tweight\n";
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string folder = root + "/" + names[i];
      EXPECT_EQ(0, mkdir(folder.c_str(), 0700));
      // The last argument runs from 11 for "alpha" to 14 for "gamma", so no two scenes are made
      // from the same arguments.
      SyntheticScene scene = MakeSyntheticScene(40, 30, 11 + i);
      if (names[i] == "gamma") {
        // Each pixel is overwritten but their number is kept, so the map still has the 40 x 30
        // size of its ground truth and mask, and the scene is evaluated instead of failing.
        scene.reconstruction.pixels.assign(
            scene.reconstruction.pixels.size(),
            std::numeric_limits<float>::quiet_NaN());
      }
      EXPECT_TRUE(WriteSyntheticScene(scene, folder));
      if (names[i] == "broken") {
        // The mask is written with the rest and then removed, so that its absence is the one thing
        // wrong with the folder.
        EXPECT_EQ(0, unlink((folder + "/mask.png").c_str()));
      }
      std::ostringstream weight;
      weight << weights[i];
      // The paths are relative, as in "alpha/mask.png", and are found from the manifest's own
      // folder: the tests run the tool without setting a working directory and still expect
      // messages with the path below root.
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

// Gives the text of the first two result blocks, to be compared with what the single tool prints.
// The outcome must hold both blocks, so call it for evaluated scenes only.
std::string PrintedBlocks(const SceneOutcome& outcome) {
  std::ostringstream printed;
  PrintResultBlocks(outcome.blocks[0], outcome.blocks[1], printed);
  return printed.str();
}

// Checks the may_start_scene callback of RunScenes by recording which entries it is asked about,
// in order, and comparing that record with the outcomes. It covers the serial case and one with
// several workers.
TEST(RunScenesTest, ASceneRefusedAStartIsNotEvaluated) {
  Benchmark benchmark;
  std::vector<BatchScene> scenes;
  std::string error;
  ASSERT_TRUE(ReadManifest(benchmark.manifest, &scenes, &error)) << error;
  for (const int jobs : {1, 3}) {
    SCOPED_TRACE(jobs);
    // Two scenes may start; the third is refused, and none starts after.
    std::mutex mutex;
    // Holds the entries in the order of the calls. The callback can be called by several workers
    // at once, which is why each access inside it is made under the mutex; the reads further down
    // come after RunScenes has returned.
    std::vector<size_t> asked;
    BatchOptions options;
    options.jobs = jobs;
    options.may_start_scene = [&](size_t entry) {
      std::lock_guard<std::mutex> lock(mutex);
      // The entry is stored before the comparison, so the first call sees size 1 and the second
      // size 2, both allowed, and the third sees 3 and is refused.
      asked.push_back(entry);
      return asked.size() <= 2;
    };
    std::vector<SceneOutcome> outcomes;
    ASSERT_TRUE(RunScenes(scenes, options, &outcomes));
    ASSERT_EQ(scenes.size(), outcomes.size());
    // With four scenes and two starts allowed, a third question has to come. This check also makes
    // asked.begin() + 2 below a valid iterator.
    ASSERT_GE(asked.size(), 3u);
    // After the two allowed starts each worker may ask once more before it learns of a refusal.
    // That gives at most 3 questions for one job and 5 for three.
    ASSERT_LE(asked.size(), static_cast<size_t>(2 + jobs));
    size_t started = 0;
    for (size_t i = 0; i < outcomes.size(); ++i) {
      // The allowed scenes are the first two entries of the record, whichever scenes these are;
      // with three jobs the order of the questions is not fixed.
      const bool is_allowed =
          std::find(asked.begin(), asked.begin() + 2, i) != asked.begin() + 2;
      if (is_allowed) {
        ++started;
        // "broken" fails as it always does.
        EXPECT_EQ(scenes[i].name != "broken", outcomes[i].is_evaluated);
      } else {
        EXPECT_FALSE(outcomes[i].is_evaluated) << scenes[i].name;
        // The empty message list is what tells a scene that was refused a start from one that was
        // tried and failed, such as "broken".
        EXPECT_TRUE(outcomes[i].messages.empty()) << scenes[i].name;
      }
    }
    EXPECT_EQ(2u, started);
  }
}

// Runs the tool with three jobs, repeats the work through the library in this process, and expects
// equal bytes in the tables, the JSON and the CSV. Each scene is then run through the single tool
// as well, which ties the batch numbers to its output.
TEST(BatchTest, ManifestRunMatchesTheLibraryAndTheSingleTool) {
  Benchmark benchmark;
  const std::string json_path = benchmark.scratch.File("report.json");
  const std::string csv_path = benchmark.scratch.File("report.csv");
  const RunResult run =
      RunBatchTool({"--manifest", benchmark.manifest, "--json", json_path,
                    "--csv", csv_path, "--jobs", "3"});
  // One failed scene gives status 1, while the other three are still evaluated and reported.
  EXPECT_EQ(1, run.exit_status);
  EXPECT_EQ("broken: Cannot open or parse the non-occluded mask file: " +
                benchmark.Path("broken", "mask.png") + "\n",
            run.standard_error);

  // The library, in this process, on the same manifest, one job at a time.
  std::vector<BatchScene> scenes;
  std::string error;
  ASSERT_TRUE(ReadManifest(benchmark.manifest, &scenes, &error)) << error;
  std::vector<SceneOutcome> outcomes;
  ASSERT_TRUE(RunScenes(scenes, BatchOptions(), &outcomes));
  const WeightedMeans means = ComputeWeightedMeans(scenes, outcomes);
  std::ostringstream tables;
  PrintTables(scenes, outcomes, means, PooledMeans(), DefaultLayout(), tables);
  EXPECT_EQ(tables.str(), run.standard_output);
  const std::string library_json = benchmark.scratch.File("library.json");
  const std::string library_csv = benchmark.scratch.File("library.csv");
  // The metadata goes into the JSON, so the version handed over here has to be the one the tool
  // was built with, or the byte comparison below fails.
  const JsonMetadata metadata =
      RunMetadata(scenes, DefaultLayout(), DISPARITY_EVAL_VERSION);
  ASSERT_TRUE(WriteJsonReport(
      library_json,
      RunJsonDocument(scenes, outcomes, SplitByMethod(scenes, outcomes),
                      metadata, JsonContent())));
  ASSERT_TRUE(WriteCsvReport(library_csv, scenes, outcomes, DefaultLayout()));
  EXPECT_EQ(ReadFile(library_json), ReadFile(json_path));
  EXPECT_EQ(ReadFile(library_csv), ReadFile(csv_path));
  // gamma's infinite errors make those means infinite, and the JSON says
  // so with null.
  const nlohmann::json report = nlohmann::json::parse(ReadFile(json_path));
  EXPECT_TRUE(report["weighted_mean"]["all"]["avgerr"].is_null());

  // Each scene as disparity-eval prints it.
  for (size_t i = 0; i < scenes.size(); ++i) {
    SCOPED_TRACE(scenes[i].name);
    EXPECT_EQ(benchmark.names[i], scenes[i].name);
    const RunResult single =
        RunTool({scenes[i].reconstruction_path, scenes[i].ground_truth_path,
                 scenes[i].mask_path});
    if (outcomes[i].is_evaluated) {
      EXPECT_EQ(PrintedBlocks(outcomes[i]), single.standard_output);
    } else {
      // The library keeps the message without the scene's name; the prefix "broken: " seen in the
      // batch run's standard error is added on output. The single tool prints the bare message.
      EXPECT_EQ(outcomes[i].messages[0] + "\n", single.standard_error);
    }
  }
}

TEST(BatchTest, FolderFormWithWeightsFileGivesTheSameReport) {
  Benchmark benchmark;
  const std::string weights = benchmark.scratch.File("weights.tsv");
  // Only "beta" and "gamma" are listed. "alpha" and "broken" get the default weight of 1, which
  // together gives the manifest's 1, 3, 1 and 0.5.
  ASSERT_TRUE(WriteFile(weights, "scene\tweight\nbeta\t3\ngamma\t0.5\n"));
  const std::string json_manifest = benchmark.scratch.File("manifest.json");
  const std::string json_folder = benchmark.scratch.File("folder.json");
  const RunResult by_manifest =
      RunBatchTool({"--manifest", benchmark.manifest, "--json", json_manifest});
  const RunResult by_folder =
      RunBatchTool({benchmark.root, "--reconstruction", "reconstruction.pfm",
                    "--ground-truth", "ground_truth.pfm", "--mask", "mask.png",
                    "--weights", weights, "--json", json_folder});
  // "broken" has no mask, which the folder form says before reading.
  const std::string lack =
      "The scene folder " + benchmark.root + "/broken lacks mask.png";
  EXPECT_EQ(1, by_folder.exit_status);
  EXPECT_EQ("broken: " + lack + "\n", by_folder.standard_error);
  EXPECT_EQ(by_manifest.standard_output, by_folder.standard_output);
  nlohmann::json manifest_report =
      nlohmann::json::parse(ReadFile(json_manifest));
  const nlohmann::json folder_report =
      nlohmann::json::parse(ReadFile(json_folder));
  // Index 2 is "broken". The manifest form finds the missing mask when opening it and words the
  // failure differently, so its message list is replaced by the folder form's; after that the two
  // reports have to agree in full.
  manifest_report["scenes"][2]["messages"] = {lack};
  EXPECT_EQ(manifest_report, folder_report);
}

// Compares the four outputs of a serial run and of one with more jobs than scenes. The CSV has 7
// lines: the header plus two blocks for each of the three evaluated scenes, 1 + 3 * 2.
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
    // The first character is enough to pick the slot, since the job counts are "1" and "8".
    outputs[jobs[0] == '1' ? 0 : 1] = {run.standard_output, run.standard_error,
                                       ReadFile(json), ReadFile(csv)};
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  // One CSV line per evaluated scene and block, after the header.
  EXPECT_EQ(7, std::count(outputs[0][3].begin(), outputs[0][3].end(), '\n'));
}

// With more jobs than scenes, idle workers write the images of the others;
// the files, their bytes and the messages stay those of one job, also for
// images that cannot be written.
TEST(BatchTest, ImagesDoNotDependOnTheJobs) {
  Benchmark benchmark;
  // Each entry gathers one run: exit status, standard output and standard error, then for every
  // file found its name followed by its bytes. Index 2 is therefore the standard error, which is
  // used below.
  std::vector<std::string> seen[3];
  const char* const kJobs[] = {"1", "3", "8"};
  for (int j = 0; j < 3; ++j) {
    const std::string directory =
        benchmark.scratch.File(std::string("images") + kJobs[j]);
    // A directory in the place of two images makes their writes fail.
    ASSERT_EQ(0, mkdir(directory.c_str(), 0700));
    ASSERT_EQ(0, mkdir((directory + "/alpha").c_str(), 0700));
    // A regular file cannot take the place of a directory, so these two images of "alpha" fail in
    // each run, whichever worker writes them.
    ASSERT_EQ(0, mkdir((directory + "/alpha/sgn_errors.png").c_str(), 0700));
    ASSERT_EQ(0, mkdir((directory + "/alpha/bad_2_0.png").c_str(), 0700));
    const RunResult run =
        RunBatchTool({"--manifest", benchmark.manifest, "--visualizations",
                      directory, "--training", "--jobs", kJobs[j]});
    std::string standard_error = run.standard_error;
    // The folder's name holds the job count, so the messages would differ between runs by their
    // paths alone. After a replacement the search goes on from the same position, where "DIR" now
    // stands, so each turn removes one occurrence and the loop ends.
    for (size_t at = standard_error.find(directory); at != std::string::npos;
         at = standard_error.find(directory, at)) {
      standard_error.replace(at, directory.size(), "DIR");
    }
    seen[j] = {std::to_string(run.exit_status), run.standard_output,
               standard_error};
    for (const std::string& name : benchmark.names) {
      for (const std::string& file : ListDirectory(directory + "/" + name)) {
        seen[j].push_back(name + "/" + file);
        seen[j].push_back(ReadFile(directory + "/" + name + "/" + file));
      }
    }
  }
  // The text spans a line end, so it also checks that the message for bad_2_0.png comes directly
  // before the one for sgn_errors.png and not in the order in which workers happened to fail.
  EXPECT_NE(std::string::npos,
            seen[0][2].find("DIR/alpha/bad_2_0.png\n"
                            "alpha: Cannot write the visualization image: "
                            "DIR/alpha/sgn_errors.png"));
  // Not EXPECT_EQ: a difference would print every image.
  EXPECT_TRUE(seen[0] == seen[1]);
  EXPECT_TRUE(seen[0] == seen[2]);
}

TEST(BatchTest, VisualizationsGoIntoOneFolderPerScene) {
  Benchmark benchmark;
  const std::string directory = benchmark.scratch.File("images");
  const RunResult run =
      RunBatchTool({"--manifest", benchmark.manifest, "--visualizations",
                    directory, "--training"});
  EXPECT_EQ(1, run.exit_status);
  // With --training a scene gets seven images. "gamma" gets them too although its reconstruction
  // is all NaN, whereas "broken", which is never evaluated, gets none.
  EXPECT_EQ(7u, ListDirectory(directory + "/alpha").size());
  EXPECT_EQ(7u, ListDirectory(directory + "/gamma").size());
  EXPECT_TRUE(ListDirectory(directory + "/broken").empty());
}

// --visualizations writes disparity-eval's bytes unless asked for the fast
// mode; that mode, the report's default, changes the bytes of the files but
// not their pixels.
TEST(BatchTest, FastCompressionKeepsThePixels) {
  Benchmark benchmark;
  const std::string single = benchmark.scratch.File("single");
  const RunResult single_run =
      RunTool({benchmark.Path("alpha", "reconstruction.pfm"),
               benchmark.Path("alpha", "ground_truth.pfm"),
               benchmark.Path("alpha", "mask.png"), single, "true"});
  ASSERT_EQ(0, single_run.exit_status) << single_run.standard_error;
  const std::string plain = benchmark.scratch.File("plain");
  const std::string fast = benchmark.scratch.File("fast");
  const std::string report = benchmark.scratch.File("report");
  // The exit status of the three batch runs is not compared, because "broken" fails in each of
  // them; what counts here are the files of "alpha".
  RunBatchTool({"--manifest", benchmark.manifest, "--visualizations", plain,
                "--training"});
  RunBatchTool({"--manifest", benchmark.manifest, "--visualizations", fast,
                "--training", "--png-compression", "fast"});
  RunBatchTool({"--manifest", benchmark.manifest, "--report", report});
  const std::vector<std::string> names = ListDirectory(single);
  // Fixes the number of files, so that the loop below cannot pass by having nothing to compare.
  ASSERT_EQ(7u, names.size());
  // A single image may well come out the same in both modes, so a difference is required of at
  // least one file and not of each.
  bool is_any_file_other = false;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadFile(single + "/" + name);
    EXPECT_TRUE(bytes == ReadFile(plain + "/alpha/" + name));
    const std::string fast_bytes = ReadFile(fast + "/alpha/" + name);
    EXPECT_TRUE(fast_bytes == ReadFile(report + "/alpha/" + name));
    is_any_file_other |= fast_bytes != bytes;
    DecodedPng expected;
    DecodedPng decoded;
    ASSERT_TRUE(DecodePng(single + "/" + name, &expected));
    ASSERT_TRUE(DecodePng(fast + "/alpha/" + name, &decoded));
    EXPECT_EQ(expected.width, decoded.width);
    EXPECT_EQ(expected.height, decoded.height);
    EXPECT_EQ(expected.color_type, decoded.color_type);
    // Compared inside EXPECT_TRUE, so that a difference does not print whole images.
    EXPECT_TRUE(expected.bytes == decoded.bytes);
  }
  EXPECT_TRUE(is_any_file_other);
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
  // The tool prints more after the first line for some of these errors, so a case gives only that
  // line. The name serves the trace of a failed check.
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
      {"compression without images",
       {"--manifest", benchmark.manifest, "--png-compression", "fast"},
       "disparity-eval-batch: --png-compression needs --visualizations or "
       "--report"},
      {"unknown compression",
       {"--manifest", benchmark.manifest, "--report",
        benchmark.scratch.File("r"), "--png-compression", "best"},
       "disparity-eval-batch: --png-compression takes fast or default"},
      {"scene name leaving the folder",
       {"--manifest", bad_manifest},
       "Cannot read the manifest: " + bad_manifest +
           " (line 2: scene name \"../escape\" is empty, \".\", \"..\" or "
           "has a /)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const RunResult run = RunBatchTool(c.arguments);
    // Status 2 marks a run refused as a whole, in contrast to status 1 for a run in which a scene
    // failed; nothing may reach standard output.
    EXPECT_EQ(2, run.exit_status);
    EXPECT_EQ("", run.standard_output);
    EXPECT_EQ(c.first_line,
              run.standard_error.substr(0, run.standard_error.find('\n')));
  }
  const RunResult help = RunBatchTool({"--help"});
  EXPECT_EQ(0, help.exit_status);
  EXPECT_EQ(0u, help.standard_output.find("Usage: disparity-eval-batch"));
  // Both folder forms, --method's included, take either kind of mask.
  const std::string either_mask =
      "(--mask NAME | --non-occluded-ground-truth NAME)";
  // The search for the second place starts one character after the first, since a search from the
  // same position would find the first again.
  const size_t first = help.standard_output.find(either_mask);
  ASSERT_NE(std::string::npos, first);
  EXPECT_NE(std::string::npos,
            help.standard_output.find(either_mask, first + 1));
}

}  // namespace
