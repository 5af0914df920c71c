// --help and --version, as users expect of both tools; disparity-eval
// answers them only as its one argument, and every other argument list
// keeps its meaning.

#include <gtest/gtest.h>

#include "util/process_util.h"

namespace {

// Checks how both tools answer --help and --version, and what happens when those words appear in
// any other argument list or the answer cannot be written. The first two tests run tables of cases
// through RunTool or RunBatchTool and compare status and streams; the last goes through a shell to
// redirect standard output.
TEST(ConventionsTest, BothToolsAnswerHelpAndVersion) {
  struct Case {
    const char* name;
    bool is_batch;
    const char* argument;
    std::string output_start;
  };
  const Case kCases[] = {
      {"disparity-eval --help", false, "--help",
       "Usage: disparity-eval RECONSTRUCTION.pfm GROUND_TRUTH.pfm MASK.png"},
      {"disparity-eval --version", false, "--version",
       std::string("disparity-eval ") + DISPARITY_EVAL_VERSION + "\n"},
      {"disparity-eval-batch --help", true, "--help",
       "Usage: disparity-eval-batch --manifest FILE"},
      {"disparity-eval-batch --version", true, "--version",
       std::string("disparity-eval-batch ") + DISPARITY_EVAL_VERSION + "\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const RunResult run =
        c.is_batch ? RunBatchTool({c.argument}) : RunTool({c.argument});
    EXPECT_EQ(0, run.exit_status);
    EXPECT_EQ("", run.standard_error);
    // Position 0 means the output begins with the text; what follows the first usage line is left
    // open.
    EXPECT_EQ(0u, run.standard_output.find(c.output_start));
  }
  // The prefix check would accept trailing text, so this one demands that the version line is the
  // whole output.
  EXPECT_EQ(std::string("disparity-eval ") + DISPARITY_EVAL_VERSION + "\n",
            RunTool({"--version"}).standard_output);
}

TEST(ConventionsTest, OtherArgumentListsKeepTheirMeaning) {
  const std::string usage =
      std::string("Usage example: ") + DISPARITY_EVAL_BINARY +
      " reconstruction.pfm ground-truth.pfm nocc-mask.png [optional: "
      "visualization_directory (create_training_visualizations ? true : "
      "false)]\n";
  struct Case {
    std::vector<std::string> arguments;
    int exit_status;
    std::string standard_error;
  };
  // A lone unknown word or a pair fails on the count. With three arguments, --help is taken as the
  // reconstruction path, so the run fails with 2 on opening it, before g.pfm or m.png matter.
  const Case kCases[] = {
      {{"-h"}, 1, usage},
      {{"--Help"}, 1, usage},
      {{"--help", "--version"}, 1, usage},
      {{"--version", "x"}, 1, usage},
      {{"--help", "g.pfm", "m.png"},
       2,
       "Cannot open or parse the reconstruction PFM file: --help (Error: "
       "File cannot be opened.)\n"},
  };
  for (const Case& c : kCases) {
    // Needs a non-empty list; the last case reads "--help and 2 more".
    SCOPED_TRACE(c.arguments[0] + " and " +
                 std::to_string(c.arguments.size() - 1) + " more");
    const RunResult run = RunTool(c.arguments);
    EXPECT_EQ(c.exit_status, run.exit_status);
    EXPECT_EQ("", run.standard_output);
    EXPECT_EQ(c.standard_error, run.standard_error);
  }
}

// With the line and status of a failed standard output after a run.
TEST(ConventionsTest, AFailedAnswerIsReported) {
  for (const bool is_batch : {false, true}) {
    for (const char* argument : {"--help", "--version"}) {
      SCOPED_TRACE(
          std::string(is_batch ? "disparity-eval-batch " : "disparity-eval ") +
          argument);
      // The shell receives this path as $0 and the option as $1, quoted so that spaces survive.
      // Standard error is not redirected, so the message can still be captured.
      const std::string binary =
          is_batch ? DISPARITY_EVAL_BATCH_BINARY : DISPARITY_EVAL_BINARY;
      // /dev/full takes nothing: every write fails.
      const RunResult run = RunProgram(
          "sh", {"-c", "\"$0\" \"$1\" > /dev/full", binary, argument});
      // The shell passes on the status of its last command, here the tool's own. Buffered text may
      // fail only when flushed, so success cannot be assumed after printing.
      EXPECT_EQ(is_batch ? 1 : 3, run.exit_status);
      EXPECT_EQ("Cannot write the results to standard output.\n",
                run.standard_error);
    }
  }
}

}  // namespace
