/*
 * Runs the tool with a directory for images as its fourth argument and checks the exit status, the
 * printed text and the pixels of the files left there. VisualizationScene writes the three inputs
 * into a scratch directory of its own and makes the argument list; a test appends "true" to ask
 * for the training images too. The ExpectedImage tables are worked out from that scene's values
 * and change with them. Status 2 is a failed read of an input, 3 a directory or image that cannot
 * be written.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>

#include "io/directories.h"
#include "util/file_util.h"
#include "util/image_util.h"
#include "util/process_control.h"
#include "util/process_util.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A 3 × 1 scene, worked out by hand:
//   ground truth     0     2         none
//   reconstruction   0     2.7       1
//   mask             255   128       0
// The ground truth's range is 0 to 2. Pixel 1 is off by 0.70000005
// (single precision), above 0.5 only.
struct VisualizationScene {
  // Declared first, because members are initialised in the order of declaration and the paths
  // below call scratch.File.
  ScratchDirectory scratch;
  std::string reconstruction = scratch.File("reconstruction.pfm");
  std::string ground_truth = scratch.File("ground_truth.pfm");
  std::string mask = scratch.File("mask.png");

  // EXPECT and not ASSERT: a failed ASSERT returns from the function, which GoogleTest does not
  // allow in a constructor.
  VisualizationScene() {
    EXPECT_TRUE(WriteFile(reconstruction, PfmFile(3, 1, {0.0f, 2.7f, 1.0f})));
    EXPECT_TRUE(
        WriteFile(ground_truth, PfmFile(3, 1, {0.0f, 2.0f, kInfinity})));
    EXPECT_TRUE(WriteGrayPng(mask, 3, 1, {255, 128, 0}));
  }

  std::vector<std::string> Arguments(const std::string& directory) const {
    return {reconstruction, ground_truth, mask, directory};
  }
};

struct ExpectedImage {
  const char* file_name;
  // Red, green and blue for each pixel from left to right, so nine bytes for the 3 × 1 scene.
  std::vector<uint8_t> bytes;
};

// The third pixel is drawn although its mask is 0 and it has no ground truth: 1 in the range 0 to
// 2 gives 255 ÷ 2 = 127.5, held as 127.
const ExpectedImage kReconstructionImage = {
    // 0 is black, 2.7 above the range white, 1 half-way grey.
    "reconstruction.png",
    {0, 0, 0, 255, 255, 255, 127, 127, 127}};

// Tests pick entries by position: 2 is bad_2_0.png and 5 is sgn_errors.png, so a new or moved
// entry can shift those indices.
const ExpectedImage kTrainingImages[] = {
    // Good white, bad and occluded grey, excluded blue.
    {"bad_0_5.png", {255, 255, 255, 128, 128, 128, 0, 0, 255}},
    {"bad_1_0.png", {255, 255, 255, 255, 255, 255, 0, 0, 255}},
    {"bad_2_0.png", {255, 255, 255, 255, 255, 255, 0, 0, 255}},
    {"bad_4_0.png", {255, 255, 255, 255, 255, 255, 0, 0, 255}},
    // 0.70000005 × 255.99 ÷ 5 + 0.5 = 36.3 in red (mask 128).
    {"abs_errors.png", {0, 0, 0, 36, 0, 0, 0, 0, 0}},
    // (0.70000005 ÷ 5 + 1) × 127.995 + 0.5 = 146.4; mask 0 is flat grey.
    {"sgn_errors.png", {128, 128, 128, 146, 0, 0, 128, 128, 128}},
};

void ExpectImage(const std::string& directory, const ExpectedImage& expected) {
  EXPECT_TRUE(PngHolds(directory + "/" + expected.file_name, 3, 1,
                       PNG_COLOR_TYPE_RGB, expected.bytes));
}

TEST(VisualizationRunTest, FourArgumentsWriteTheReconstructionOnly) {
  VisualizationScene scene;
  const std::string directory = scene.scratch.File("several/missing/levels");
  // A run without a directory gives the reference: asking for images must not change the printed
  // results.
  const RunResult plain =
      RunTool({scene.reconstruction, scene.ground_truth, scene.mask});
  const RunResult run = RunTool(scene.Arguments(directory));
  EXPECT_EQ(0, run.exit_status);
  EXPECT_EQ(plain.standard_output, run.standard_output);
  EXPECT_EQ("", run.standard_error);
  EXPECT_EQ(std::vector<std::string>{"reconstruction.png"},
            ListDirectory(directory));
  ExpectImage(directory, kReconstructionImage);
}

TEST(VisualizationRunTest, TrueWritesAllSevenImages) {
  VisualizationScene scene;
  const std::string directory = scene.scratch.File("out");
  std::vector<std::string> arguments = scene.Arguments(directory);
  arguments.push_back("true");
  const RunResult run = RunTool(arguments);
  EXPECT_EQ(0, run.exit_status);
  EXPECT_EQ("", run.standard_error);
  // In alphabetical order, which is not the order of writing that the error messages further down
  // show.
  EXPECT_EQ((std::vector<std::string>{
                "abs_errors.png", "bad_0_5.png", "bad_1_0.png", "bad_2_0.png",
                "bad_4_0.png", "reconstruction.png", "sgn_errors.png"}),
            ListDirectory(directory));
  ExpectImage(directory, kReconstructionImage);
  for (const ExpectedImage& image : kTrainingImages) {
    ExpectImage(directory, image);
  }
}

TEST(VisualizationRunTest, OnlyExactlyTrueAddsTheTrainingImages) {
  VisualizationScene scene;
  // Near misses in case, spaces and wording, none of which may count as "true" or as an error.
  for (const char* fifth : {"True", "TRUE", "true ", " true", "1", "yes", ""}) {
    SCOPED_TRACE(std::string("'") + fifth + "'");
    const std::string directory = scene.scratch.File("out");
    std::vector<std::string> arguments = scene.Arguments(directory);
    arguments.push_back(fifth);
    const RunResult run = RunTool(arguments);
    EXPECT_EQ(0, run.exit_status);
    EXPECT_EQ(std::vector<std::string>{"reconstruction.png"},
              ListDirectory(directory));
    // Every pass uses the same directory, so the image has to go; left there, it would satisfy the
    // next pass's listing even if that run wrote nothing.
    ASSERT_EQ(0, unlink((directory + "/reconstruction.png").c_str()));
  }
}

TEST(VisualizationRunTest, ReplacesImagesOfTheSameNames) {
  VisualizationScene scene;
  const std::string directory = scene.scratch.File("out");
  ASSERT_TRUE(CreateDirectories(directory));
  ASSERT_TRUE(WriteFile(directory + "/reconstruction.png", "old"));
  // Far longer than the new image, so a write over it without truncation would leave a tail of old
  // bytes.
  ASSERT_TRUE(WriteFile(directory + "/sgn_errors.png", std::string(9999, 'x')));
  std::vector<std::string> arguments = scene.Arguments(directory);
  arguments.push_back("true");
  EXPECT_EQ(0, RunTool(arguments).exit_status);
  ExpectImage(directory, kReconstructionImage);
  ExpectImage(directory, kTrainingImages[5]);
}

TEST(VisualizationRunTest, FailedReadLeavesTheDirectoryEmpty) {
  VisualizationScene scene;
  const std::string directory = scene.scratch.File("out");
  const RunResult run =
      RunTool({scene.scratch.File("missing.pfm"), scene.ground_truth,
               scene.mask, directory, "true"});
  EXPECT_EQ(2, run.exit_status);
  EXPECT_EQ("", run.standard_output);
  // The directory is created before the inputs are read, so a failed read still leaves it behind,
  // without images.
  EXPECT_TRUE(FileExists(directory));
  EXPECT_TRUE(ListDirectory(directory).empty());
}

TEST(VisualizationRunTest, DirectoryThatCannotBeCreatedStopsTheRun) {
  ScratchDirectory scratch;
  const std::string file = scratch.File("file");
  ASSERT_TRUE(WriteFile(file, "x"));
  std::vector<std::string> directories = {file, file + "/sub", ""};
  if (geteuid() != 0) {
    // Permissions do not bind root.
    const std::string locked = scratch.File("locked");
    // Mode 0500 lets the owner list and enter the directory but not add to it, so creating "out"
    // inside it fails.
    ASSERT_EQ(0, mkdir(locked.c_str(), 0500));
    directories.push_back(locked + "/out");
  }
  for (const std::string& directory : directories) {
    SCOPED_TRACE("'" + directory + "'");
    // The inputs do not exist: the directory comes before them.
    const std::string missing = scratch.File("missing");
    const RunResult run =
        RunTool({missing, missing, missing, directory, "true"});
    // 3 and not the 2 of a failed read, though all three inputs are missing too: that shows which
    // step came first.
    EXPECT_EQ(3, run.exit_status);
    EXPECT_EQ("", run.standard_output);
    EXPECT_EQ("Cannot create the visualization directory: " + directory + "\n",
              run.standard_error);
  }
}

TEST(VisualizationRunTest, ImagesThatCannotBeWrittenAreReported) {
  VisualizationScene scene;
  const std::string directory = scene.scratch.File("out");
  ASSERT_TRUE(CreateDirectories(directory));
  // Directories stand in the way of two files, a FIFO of the third: none is
  // replaced, and the FIFO is not written into.
  ASSERT_EQ(0, mkdir((directory + "/reconstruction.png").c_str(), 0700));
  ASSERT_EQ(0, mkdir((directory + "/bad_2_0.png").c_str(), 0700));
  // Opening a FIFO for writing normally blocks until a reader opens it, and there is none here: a
  // run that tried would hang instead of failing.
  ASSERT_EQ(0, mkfifo((directory + "/sgn_errors.png").c_str(), 0600));
  std::vector<std::string> arguments = scene.Arguments(directory);
  arguments.push_back("true");
  const RunResult run = RunTool(arguments);
  const RunResult plain =
      RunTool({scene.reconstruction, scene.ground_truth, scene.mask});
  EXPECT_EQ(3, run.exit_status);
  EXPECT_EQ(plain.standard_output, run.standard_output);
  EXPECT_EQ("Cannot write the visualization image: " + directory +
                "/reconstruction.png\n"
                "Cannot write the visualization image: " +
                directory +
                "/bad_2_0.png\n"
                "Cannot write the visualization image: " +
                directory + "/sgn_errors.png\n",
            run.standard_error);
  // The others are written all the same; no temporary file is left.
  for (int i = 0; i < 5; ++i) {
    // Skips bad_2_0.png, and the loop ends before sgn_errors.png: those two names are held by
    // obstacles, not images.
    if (i != 2) {
      ExpectImage(directory, kTrainingImages[i]);
    }
  }
  EXPECT_EQ((std::vector<std::string>{
                "abs_errors.png", "bad_0_5.png", "bad_1_0.png", "bad_2_0.png",
                "bad_4_0.png", "reconstruction.png", "sgn_errors.png"}),
            ListDirectory(directory));
}

TEST(VisualizationRunTest, FullDiskLeavesNoImage) {
  VisualizationScene scene;
  const std::string directory = scene.scratch.File("out");
  ProcessSetup setup;
  // Standard output is a device, which the limit does not bind. A PNG file
  // takes at least 65 bytes (signature, IHDR, IDAT with a zlib stream,
  // IEND), so none fits in 60; a wrapper's own small files still do.
  setup.standard_output = "/dev/null";
  setup.file_size_limit = 60;
  std::vector<std::string> arguments = scene.Arguments(directory);
  arguments.push_back("true");
  const RunResult run = RunSingleToolWith(arguments, setup);
  EXPECT_EQ(3, run.exit_status);
  std::string expected;
  // In the order the images are written. All seven are tried, so the first failure does not end
  // the run.
  for (const char* name :
       {"reconstruction.png", "bad_0_5.png", "bad_1_0.png", "bad_2_0.png",
        "bad_4_0.png", "abs_errors.png", "sgn_errors.png"}) {
    expected += "Cannot write the visualization image: " + directory + "/" +
                name + "\n";
  }
  EXPECT_EQ(expected, run.standard_error);
  // A file cut off at the limit must be gone too, under its final name or a temporary one.
  EXPECT_TRUE(ListDirectory(directory).empty());
}

}  // namespace
