// End-to-end runs of the disparity-eval binary: its output, messages and
// exit statuses.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <limits>

#include "util/file_util.h"
#include "util/image_util.h"
#include "util/process_util.h"

namespace {

// Runs the tool as a child process and compares its exit status and both output streams with exact
// expected text. Most tests build a SmallScene, which writes two PFM maps and a mask into a
// scratch directory, then pass the paths to RunTool, sometimes swapping one for a bad file. Two
// tests start the program differently, one with an empty argument list and one under a memory
// limit. Expected results are literal strings, so any change to wording, number format or order of
// checks shows up here.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Begins with a space because the program name is printed directly before it.
const char kUsage[] =
    " reconstruction.pfm ground-truth.pfm nocc-mask.png [optional: "
    "visualization_directory (create_training_visualizations ? true : "
    "false)]\n";

// A 2 × 2 scene: errors 0.25 (non-occluded) and 3 (occluded), a hole, and a
// pixel without ground truth.
struct SmallScene {
  // Must stay the first member: members are initialised in declaration order, and the three paths
  // below are made from it.
  ScratchDirectory scratch;
  std::string reconstruction = scratch.File("reconstruction.pfm");
  std::string ground_truth = scratch.File("ground_truth.pfm");
  std::string mask = scratch.File("mask.png");

  // Uses EXPECT_TRUE because the fatal ASSERT macros return from the function, which a constructor
  // does not allow. A failed write is therefore recorded, but the test goes on.
  SmallScene() {
    EXPECT_TRUE(WriteFile(reconstruction,
                          PfmFile(2, 2, {1.25f, -2.0f, kInfinity, 0.5f})));
    EXPECT_TRUE(
        WriteFile(ground_truth, PfmFile(2, 2, {1.0f, 1.0f, 1.5f, kInfinity})));
    // The grey value 128 at pixel 1 must not count as non-occluded; if it did, the error of 3
    // would enter the first block.
    EXPECT_TRUE(WriteGrayPng(mask, 2, 2, {255, 128, 255, 0}));
  }
};

// Non-occluded: pixels 0 and 2 are evaluated, pixel 0 alone covered (0.25).
// All: pixels 0, 1 and 2 evaluated, 0 and 1 covered (0.25 and 3).
const char kSmallSceneOutput[] =
    "Non-occluded:\n"
    "coverage: 0.5\n"
    "bad_0_5: 0\n"
    "bad_1_0: 0\n"
    "bad_2_0: 0\n"
    "bad_4_0: 0\n"
    "avgerr: 0.25\n"
    "rms: 0.25\n"
    "a50: 0.25\n"
    "a90: 0.25\n"
    "a95: 0.25\n"
    "a99: 0.25\n"
    "\n"
    "All:\n"
    "coverage: 0.666667\n"
    "bad_0_5: 0.5\n"
    "bad_1_0: 0.5\n"
    "bad_2_0: 0.5\n"
    "bad_4_0: 0\n"
    "avgerr: 1.625\n"
    "rms: 2.12867\n"
    "a50: 3\n"
    "a90: 3\n"
    "a95: 3\n"
    "a99: 3\n"
    "\n";

TEST(CommandLineTest, PrintsBothBlocks) {
  SmallScene scene;
  const RunResult run =
      RunTool({scene.reconstruction, scene.ground_truth, scene.mask});
  EXPECT_EQ(0, run.exit_status);
  EXPECT_EQ(kSmallSceneOutput, run.standard_output);
  EXPECT_EQ("", run.standard_error);
}

TEST(CommandLineTest, WrongArgumentCountPrintsUsage) {
  SmallScene scene;
  const std::string directory = scene.scratch.File("out");
  // Zero, one, two and six arguments, one of them beyond the longest form in the usage text.
  const std::vector<std::vector<std::string>> kArgumentLists = {
      {},
      {scene.reconstruction},
      {scene.reconstruction, scene.ground_truth},
      {scene.reconstruction, scene.ground_truth, scene.mask, directory, "true",
       "extra"},
  };
  for (const std::vector<std::string>& arguments : kArgumentLists) {
    SCOPED_TRACE(arguments.size());
    const RunResult run = RunTool(arguments);
    EXPECT_EQ(1, run.exit_status);
    EXPECT_EQ("", run.standard_output);
    EXPECT_EQ(std::string("Usage example: ") + DISPARITY_EVAL_BINARY + kUsage,
              run.standard_error);
    // Only the last list names this directory; the tool must reject the count before creating it.
    EXPECT_FALSE(FileExists(directory));
  }
}

// Forks and executes by hand to control the argument vector completely. With no name to print, the
// prefix and kUsage meet, leaving two spaces after the colon.
TEST(CommandLineTest, UsageWithoutProgramName) {
  // A caller may pass no argument 0 at all.
  int ends[2];
  ASSERT_EQ(0, pipe(ends));
  const pid_t child = fork();
  if (child == 0) {
    // Only standard error goes into the pipe; standard output stays that of the test.
    dup2(ends[1], 2);
    char* const no_arguments[] = {nullptr};
    execv(DISPARITY_EVAL_BINARY, no_arguments);
    // Reached only if execv fails. _exit skips the exit handlers and stream buffers copied from
    // the parent, and 127 cannot pass for the expected status 1.
    _exit(127);
  }
  // While the parent holds a write end, read never reports end of file and the loop below would
  // hang.
  close(ends[1]);
  std::string standard_error;
  char buffer[256];
  // Drains the pipe before waiting, so the child cannot block on a full pipe while the parent
  // waits for it.
  for (ssize_t n; (n = read(ends[0], buffer, sizeof(buffer))) > 0;) {
    standard_error.append(buffer, n);
  }
  close(ends[0]);
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(1, WEXITSTATUS(status));
  EXPECT_EQ(std::string("Usage example: ") + kUsage, standard_error);
}

// Runs a table of bad inputs, each with one exact message. Failures of the reconstruction or its
// size give status 2, those of the ground truth or mask give 1.
TEST(CommandLineTest, EachFailureHasItsMessageAndStatus) {
  SmallScene scene;
  const std::string& r = scene.reconstruction;
  const std::string& g = scene.ground_truth;
  const std::string& m = scene.mask;
  const std::string missing = scene.scratch.File("missing");
  const std::string colour_pfm = scene.scratch.File("colour.pfm");
  // The body is complete for three channels (2 × 2 × 3 floats of 4 bytes = 48), so only the format
  // code is at fault.
  ASSERT_TRUE(WriteFile(colour_pfm, "PF\n2 2\n-1\n" + std::string(48, '\0')));
  const std::string negative = scene.scratch.File("negative.pfm");
  // Has no pixel data, so the width must be refused from the header alone.
  ASSERT_TRUE(WriteFile(negative, "Pf\n-2 2\n-1\n"));
  const std::string tall = scene.scratch.File("tall.pfm");
  // Both maps hold 24 values, so comparing pixel counts instead of width and height would miss the
  // mismatch.
  ASSERT_TRUE(WriteFile(tall, PfmFile(4, 6, std::vector<float>(24, 1.0f))));
  const std::string wide = scene.scratch.File("wide.pfm");
  ASSERT_TRUE(WriteFile(wide, PfmFile(6, 4, std::vector<float>(24, 1.0f))));
  const std::string not_png = scene.scratch.File("not.png");
  ASSERT_TRUE(WriteFile(not_png, "not a PNG file at all"));
  const std::string turned_mask = scene.scratch.File("turned.png");
  // Four pixels, as many as the 2 × 2 scene, but in another shape.
  ASSERT_TRUE(WriteGrayPng(turned_mask, 1, 4, {255, 255, 255, 255}));
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int exit_status;
    std::string message;
  };
  // The first case has two missing files and expects the reconstruction to be named, which fixes
  // the order of loading. The 4 x 6 case likewise passes a 2 × 2 mask, yet the map sizes must be
  // reported first.
  const Case kCases[] = {
      {"reconstruction missing, ground truth missing",
       {missing, missing, m},
       2,
       "Cannot open or parse the reconstruction PFM file: " + missing +
           " (Error: File cannot be opened.)"},
      {"reconstruction not Pf",
       {colour_pfm, g, m},
       2,
       "Cannot open or parse the reconstruction PFM file: " + colour_pfm +
           " (Error: Format code is not Pf.)"},
      {"reconstruction of negative width",
       {negative, g, m},
       2,
       "Cannot open or parse the reconstruction PFM file: " + negative +
           " (Error: Invalid width or height.)"},
      {"ground truth missing",
       {r, missing, m},
       1,
       "Cannot open or parse the ground truth PFM file: " + missing +
           " (Error: File cannot be opened.)"},
      {"ground truth not Pf",
       {r, colour_pfm, m},
       1,
       "Cannot open or parse the ground truth PFM file: " + colour_pfm +
           " (Error: Format code is not Pf.)"},
      {"4 x 6 against 6 x 4",
       {tall, wide, m},
       2,
       "Reconstruction image size does not fit the ground truth image size."},
      {"mask missing",
       {r, g, missing},
       1,
       "Cannot open or parse the non-occluded mask file: " + missing},
      {"mask not a PNG",
       {r, g, not_png},
       1,
       "Cannot open or parse the non-occluded mask file: " + not_png},
      {"mask of another size",
       {r, g, turned_mask},
       1,
       "Non-occluded mask size does not fit the ground truth image size."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const RunResult run = RunTool(c.arguments);
    EXPECT_EQ(c.exit_status, run.exit_status);
    EXPECT_EQ("", run.standard_output);
    EXPECT_EQ(c.message + "\n", run.standard_error);
  }
}

TEST(CommandLineTest, PathsAreEchoedUnchanged) {
  SmallScene scene;
  // The file is never created, so the error message has to repeat the path. Using it as a format
  // string would alter the %s, and splitting at spaces would cut it short.
  const std::string odd = scene.scratch.File("spaced name %s (1).pfm");
  const RunResult run = RunTool({odd, scene.ground_truth, scene.mask});
  EXPECT_EQ(2, run.exit_status);
  EXPECT_EQ("Cannot open or parse the reconstruction PFM file: " + odd +
                " (Error: File cannot be opened.)\n",
            run.standard_error);
}

#if !defined(__SANITIZE_ADDRESS__)
// AddressSanitizer reserves far more address space than any such limit.
TEST(CommandLineTest, RunningOutOfMemoryIsReported) {
  if (IsToolWrapped()) GTEST_SKIP() << "a wrapper needs its own memory";
  ScratchDirectory scratch;
  // 2000 × 2000 floats take 16,000,000 bytes. Two maps leave about 1.5 MB of the 33,554,432-byte
  // limit, too little for the program itself.
  const int32_t side = 2000;
  const std::vector<float> map(static_cast<size_t>(side) * side, 1.0f);
  const std::string reconstruction = scratch.File("reconstruction.pfm");
  const std::string ground_truth = scratch.File("ground_truth.pfm");
  const std::string mask = scratch.File("mask.png");
  ASSERT_TRUE(WriteFile(reconstruction, PfmFile(side, side, map)));
  ASSERT_TRUE(WriteFile(ground_truth, PfmFile(side, side, map)));
  ASSERT_TRUE(
      WriteGrayPng(mask, side, side, std::vector<uint8_t>(map.size(), 255)));
  // Room for the program to start (it needs under 20 MiB), not for its two
  // maps of 16 MB each.
  const rlim_t limit = rlim_t{32} << 20;
  const RunResult run = RunProgram(DISPARITY_EVAL_BINARY,
                                   {reconstruction, ground_truth, mask}, limit);
  // Differs from the 1 and 2 used for bad arguments and files; the inputs here are valid.
  EXPECT_EQ(3, run.exit_status);
  EXPECT_EQ("", run.standard_output);
  EXPECT_EQ("Not enough memory to evaluate the maps.\n", run.standard_error);
}
#endif

}  // namespace
