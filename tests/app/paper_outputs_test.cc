// End-to-end runs of disparity-eval-batch's outputs for papers: the tables
// of the example benchmark against their golden files, a LaTeX table that
// pdflatex compiles, the paired tests on standard output and in the JSON,
// and the refused options, names and files.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "util/file_util.h"
#include "util/prerequisites.h"
#include "util/process_util.h"

namespace {

// Each test runs the batch tool through RunBatchTool and judges it by exit status, the two output
// streams and the files left in a scratch folder of its own. Inputs come from the example folder
// of the source tree, through the manifests there or through one that WriteRenamedManifest writes
// over the same images. The statuses expected are 0 for a finished run, 2 for refused options,
// names or paths, and 1 for a table that cannot be written. Messages are compared as exact text,
// so rewording one in the tool breaks these tests.
const std::string kExample =
    std::string(DISPARITY_EVAL_SOURCE_DIR) + "/examples/benchmark";
// Built from kExample, so it must stay below it: globals of one source file are initialised in
// order of definition.
const std::string kMethods = kExample + "/methods.tsv";

// The example's two methods (methods.tsv) under other names, in a
// manifest of the scratch folder.
std::string WriteRenamedManifest(const ScratchDirectory& scratch,
                                 const std::string& first,
                                 const std::string& second) {
  // The header fixes the column order that the rows below follow. Method names go in unescaped, so
  // a tab or newline in one would break its row.
  std::string text =
      "scene\tmethod\treconstruction\tground_truth\tmask\tweight\n";
  for (int s = 1; s <= 3; ++s) {
    const std::string scene = "scene" + std::to_string(s);
    const std::string folder = kExample + "/" + scene + "/";
    // Both methods of a scene share the ground truth, mask and weight. Scene 2 weighs 2 and the
    // others 1, a total of 4.
    const std::string rest = "\t" + folder + "ground_truth.pfm\t" + folder +
                             "mask.png\t" + (s == 2 ? "2" : "1") + "\n";
    text += scene + "\t" + first + "\t" + folder + "reconstruction.pfm" + rest;
    text += scene + "\t" + second + "\t" + folder +
            "reconstruction_smooth.pfm" + rest;
  }
  // The file name is fixed, so a second call with the same scratch folder reuses the path, and the
  // earlier manifest must no longer be needed.
  const std::string path = scratch.File("methods.tsv");
  // An ASSERT would not compile here, since it returns no value from a function that must return a
  // string.
  EXPECT_TRUE(WriteFile(path, text));
  return path;
}

// Tries the folders of PATH in order and returns the first path that this process may execute, or
// an empty string when none fits. Callers test for empty before they use the result.
std::string FindOnPath(const std::string& name) {
  const char* search = std::getenv("PATH");
  // getenv gives null when PATH is unset, and a string must not be built from null. The empty text
  // makes the loop run zero times.
  std::istringstream folders(search ? search : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string path = folder + "/" + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

TEST(PaperOutputsTest, TablesOfTheExampleAreTheGoldenFiles) {
  ScratchDirectory scratch;
  // The name serves as the golden file, the output file and, by its ending, the choice of format,
  // as no --table-format is passed.
  for (const char* name : {"expected_table.tex", "expected_table.md"}) {
    SCOPED_TRACE(name);
    const std::string table = scratch.File(name);
    const RunResult run =
        RunBatchTool({"--manifest", kMethods, "--table", table});
    EXPECT_EQ(0, run.exit_status) << run.standard_error;
    EXPECT_EQ("", run.standard_error);
    EXPECT_EQ(ReadFile(kExample + "/" + name), ReadFile(table));
  }
  // The format, keys and decimals asked for.
  const std::string table = scratch.File("table.txt");
  // The .txt ending names no format, so --table-format has to. Both metrics are better when lower:
  // smooth's 11 and 1 are bold as the best, and baseline's 33 and 22 are underlined as second.
  const RunResult run = RunBatchTool(
      {"--manifest", kMethods, "--table", table, "--table-format", "markdown",
       "--table-keys", "all.a99,all.bad_0_5", "--table-digits", "0"});
  EXPECT_EQ(0, run.exit_status) << run.standard_error;
  EXPECT_EQ(
      "| Method | `all.a99` | `all.bad_0_5` (%) |\n"
      "|:---|---:|---:|\n"
      "| baseline | <u>33</u> | <u>22</u> |\n"
      "| smooth | **11** | **1** |\n",
      ReadFile(table));
}

TEST(PaperOutputsTest, PdflatexCompilesTheLatexTable) {
  const std::string pdflatex = FindOnPath("pdflatex");
  if (pdflatex.empty()) {
    MISSING_PREREQUISITE(
        "no pdflatex on PATH (scripts/install-deps installs "
        "texlive-latex-base)");
  }
  ScratchDirectory scratch;
  // Every LaTeX special, and a name beyond ASCII.
  const std::string manifest =
      WriteRenamedManifest(scratch, "ours_v2 & 50% #1 {a} $x", "Müller~^\\<|>");
  const RunResult run = RunBatchTool(
      {"--manifest", manifest, "--table", scratch.File("table.tex")});
  ASSERT_EQ(0, run.exit_status) << run.standard_error;
  // The table is included by a bare file name, which resolves because env -C starts pdflatex
  // inside the scratch folder.
  ASSERT_TRUE(WriteFile(scratch.File("paper.tex"),
                        "\\documentclass{article}\n"
                        "\\usepackage{booktabs}\n"
                        "\\begin{document}\n"
                        "\\input{table.tex}\n"
                        "\\end{document}\n"));
  // Its caches and configuration go into the scratch folder, not $HOME.
  const RunResult latex = RunProgram(
      "env", {"-C", scratch.path(), "TEXMFVAR=" + scratch.File("texmf-var"),
              "TEXMFCONFIG=" + scratch.File("texmf-config"), pdflatex,
              "-interaction=nonstopmode", "-halt-on-error", "-no-shell-escape",
              "paper.tex"});
  // With -halt-on-error the first TeX error ends the run with a failing status, and nonstopmode
  // keeps it from waiting for input. The log goes to standard output, hence the message.
  ASSERT_EQ(0, latex.exit_status) << latex.standard_output;
  // LaTeX warnings leave the exit status at 0, so they have to be looked for in the log.
  EXPECT_EQ(std::string::npos, latex.standard_output.find("Warning"))
      << latex.standard_output;
  // pdflatex can also succeed without a PDF, when the document yields no pages.
  ASSERT_TRUE(FileExists(scratch.File("paper.pdf")));
  const std::string pdftotext = FindOnPath("pdftotext");
  if (pdftotext.empty()) {
    MISSING_PREREQUISITE(
        "no pdftotext on PATH (scripts/install-deps installs poppler-utils)");
  }
  // The final "-" sends the text to standard output, and UTF-8 is asked for because the checks
  // below compare bytes.
  const RunResult text =
      RunProgram(pdftotext, {"-enc", "UTF-8", scratch.File("paper.pdf"), "-"});
  // The default font draws _ as a rule, ~ and ^ as accents, and ü as u
  // under an accent, which pdftotext gives back as a combining one.
  EXPECT_NE(std::string::npos, text.standard_output.find("v2 & 50% #1 {a} $x"))
      << text.standard_output;
  // The bytes CC 88 are U+0308, the combining diaeresis, in UTF-8. A search for the single
  // character ü of the manifest would not match.
  EXPECT_NE(std::string::npos, text.standard_output.find("M"
                                                         "u\xcc\x88"
                                                         "ller"))
      << text.standard_output;
  EXPECT_NE(std::string::npos, text.standard_output.find("\\<|>"))
      << text.standard_output;
}

TEST(PaperOutputsTest, PairedTestsFollowTheRanking) {
  ScratchDirectory scratch;
  const std::string json = scratch.File("r.json");
  const RunResult run =
      RunBatchTool({"--manifest", kMethods, "--paired", "--json", json});
  EXPECT_EQ(0, run.exit_status) << run.standard_error;
  // The difference is baseline minus smooth. It is positive, yet smooth has all 3 wins, because a
  // lower bad_2_0 is better. The closing blank line is part of the comparison.
  const std::string paired =
      "Paired by non_occluded.bad_2_0 (A - B):\n"
      "a\tb\tscenes\tleft_out\tmean_difference\tinterval_low\t"
      "interval_high\twins_a\twins_b\tp_value\n"
      "baseline\tsmooth\t3\t0\t0.018033\t0.017512\t0.0192827\t0\t3\t0.25\n"
      "\n";
  // Last, after the scenes' best methods.
  ASSERT_GE(run.standard_output.size(), paired.size());
  // The size check above matters here: with a shorter output the unsigned subtraction would wrap
  // and substr would throw.
  EXPECT_EQ(paired, run.standard_output.substr(run.standard_output.size() -
                                               paired.size()));
  const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
  // Two methods make one pair. The test stops here on an empty array, since indexing a const JSON
  // array is not range-checked.
  ASSERT_EQ(1u, report["paired"].size());
  const nlohmann::json& pair = report["paired"][0];
  EXPECT_EQ("baseline", pair["a"]);
  EXPECT_EQ("smooth", pair["b"]);
  EXPECT_EQ("non_occluded.bad_2_0", pair["by"]);
  EXPECT_EQ(3, pair["scenes"]);
  EXPECT_EQ(0, pair["left_out"]);
  EXPECT_EQ(0.25, pair["p_value"]);
  // (1 × d1 + 2 × d2 + 1 × d3) / 4 of the scenes' values in the JSON.
  double sum = 0;
  for (const nlohmann::json& scene : report["scenes"]) {
    const double value = scene["non_occluded"]["bad_2_0"];
    const double weight = scene["weight"];
    // Baseline rows are added and smooth rows subtracted, so a scene contributes weight ×
    // (baseline − smooth) whatever the order of the rows. Dividing by 4, the sum of the weights,
    // gives the mean.
    sum += (scene["method"] == "baseline" ? 1 : -1) * weight * value;
  }
  EXPECT_NEAR(sum / 4, pair["mean_difference"].get<double>(), 1e-15);
  // Without --paired the JSON has no such key and the output no such table.
  const RunResult plain =
      RunBatchTool({"--manifest", kMethods, "--json", json});
  EXPECT_EQ(std::string::npos, plain.standard_output.find("Paired"));
  // The second run uses the same JSON path, so this also fails if the earlier report were left in
  // place.
  EXPECT_FALSE(nlohmann::json::parse(ReadFile(json)).contains("paired"));
}

TEST(PaperOutputsTest, RefusesWrongOptionsBeforeAnySceneRuns) {
  ScratchDirectory scratch;
  const std::string one = kExample + "/manifest.tsv";
  // The name labels a failure, and the reason is the text expected between the program's name and
  // the usage.
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string reason;
  };
  // Each case has one thing wrong. The digits 10 and -1 lie just outside the range 0 to 9 on
  // either side, and the key case expects the whole list quoted back, not just one key.
  const Case kCases[] = {
      {"no ending",
       {"--manifest", kMethods, "--table", scratch.File("t")},
       "--table takes a file name ending in .tex or .md, or --table-format "
       "latex|markdown: " +
           scratch.File("t")},
      {"format",
       {"--manifest", kMethods, "--table", scratch.File("t.tex"),
        "--table-format", "html"},
       "--table-format takes latex or markdown"},
      {"digits",
       {"--manifest", kMethods, "--table", scratch.File("t.tex"),
        "--table-digits", "10"},
       "--table-digits takes a whole number from 0 to 9"},
      {"digits sign",
       {"--manifest", kMethods, "--table", scratch.File("t.tex"),
        "--table-digits", "-1"},
       "--table-digits takes a whole number from 0 to 9"},
      {"no table",
       {"--manifest", kMethods, "--table-digits", "3"},
       "--table-format, --table-keys and --table-digits need --table"},
      {"key",
       {"--manifest", kMethods, "--table", scratch.File("t.tex"),
        "--table-keys", "all.rms,all.d1"},
       "--table-keys takes BLOCK.KEY,... such as "
       "non_occluded.bad_2_0,non_occluded.coverage,non_occluded.avgerr,"
       "non_occluded.rms: all.rms,all.d1"},
      {"one method",
       {"--manifest", one, "--paired"},
       "--paired needs two methods or more"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const RunResult run = RunBatchTool(c.arguments);
    EXPECT_EQ(2, run.exit_status);
    EXPECT_EQ("", run.standard_output);
    // Finding the text at position 0 pins the start of the message, while the usage after it may
    // change freely.
    EXPECT_EQ(0u, run.standard_error.find("disparity-eval-batch: " + c.reason +
                                          "\nUsage: "))
        << run.standard_error;
  }
  // Most cases name a table path in this folder, so an empty folder shows that nothing was written
  // before the refusal.
  EXPECT_TRUE(ListDirectory(scratch.path()).empty());
}

TEST(PaperOutputsTest, RefusesATableOverAnInputOrOfAnUnshowableName) {
  ScratchDirectory scratch;
  // The name is two bytes, an "a" and the control character 1, which the message shows as the
  // visible escape \x01.
  const std::string manifest = WriteRenamedManifest(scratch, "a\x01", "b");
  const RunResult name =
      RunBatchTool({"--manifest", manifest, "--table", scratch.File("t.md")});
  EXPECT_EQ(2, name.exit_status);
  EXPECT_EQ("", name.standard_output);
  EXPECT_EQ(
      "The table cannot show a method: method name \"a\\x01\" holds a "
      "control or invisible character, or is not valid UTF-8\n",
      name.standard_error);
  EXPECT_FALSE(FileExists(scratch.File("t.md")));
  // The same name is fine without a table.
  EXPECT_EQ(0, RunBatchTool({"--manifest", manifest}).exit_status);
  // Plain names this time, so that the refusal of the name cannot hide the one tested here.
  const std::string copy = WriteRenamedManifest(scratch, "a", "b");
  // The .tsv ending selects no format, so without --table-format the run would be refused for that
  // reason instead.
  const RunResult over = RunBatchTool(
      {"--manifest", copy, "--table", copy, "--table-format", "latex"});
  EXPECT_EQ(2, over.exit_status);
  EXPECT_EQ(
      "The table would replace the manifest: " + copy + " is " + copy + "\n",
      over.standard_error);
}

TEST(PaperOutputsTest, ATableThatCannotBeWrittenIsReported) {
  ScratchDirectory scratch;
  // The folder "missing" is not created, so the file cannot be opened for writing. The options
  // themselves are valid, hence status 1 rather than 2.
  const std::string table = scratch.File("missing/t.tex");
  const RunResult run =
      RunBatchTool({"--manifest", kMethods, "--table", table});
  EXPECT_EQ(1, run.exit_status);
  EXPECT_EQ("Cannot write the table: " + table + "\n", run.standard_error);
  // The tables on standard output are whole all the same.
  EXPECT_NE(std::string::npos, run.standard_output.find("Best by "));
}

}  // namespace
