// What disparity-eval promises beyond its messages and statuses of old: no
// image over an input, a failed standard output reported, nothing half
// written when it is stopped, links at image names replaced.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "util/file_util.h"
#include "util/image_util.h"
#include "util/process_control.h"
#include "util/process_util.h"

namespace {

// Runs the disparity-eval binary as a child process on tiny scratch inputs and checks its exit
// status or ending signal, what it printed, and the files left in the image folder. Each run gets
// a fresh Inputs, whose files or folder a test alters before starting the tool. The paths are
// passed in the order reconstruction, ground truth, mask, image folder, with a final "true" asking
// for the training images too. Alterations come before the argument list is built, because moving
// an input changes the path that Inputs holds.
const char kStandardOutputFailed[] =
    "Cannot write the results to standard output.\n";

// Valid 2 x 2 inputs in a scratch folder, and a folder for images.
struct Inputs {
  // Declared first because members are initialized in declaration order and the paths below call
  // scratch.File.
  ScratchDirectory scratch;
  std::string reconstruction = scratch.File("reconstruction.pfm");
  std::string ground_truth = scratch.File("ground_truth.pfm");
  std::string mask = scratch.File("mask.png");
  std::string images = scratch.File("vis");

  Inputs() {
    EXPECT_TRUE(WriteFile(reconstruction, PfmFile(2, 2, {1, 2, 3, 4})));
    EXPECT_TRUE(WriteFile(ground_truth, PfmFile(2, 2, {1, 2, 3, 5})));
    EXPECT_TRUE(WriteGrayPng(mask, 2, 2, {255, 255, 0, 255}));
    // EXPECT rather than ASSERT, since a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_EQ(0, mkdir(images.c_str(), 0700));
  }

  // Moves an input into the image folder under `name`.
  std::string MoveToImages(std::string* input, const std::string& name) {
    const std::string moved = images + "/" + name;
    // The old path is gone after the rename, so the caller's path is updated too; an argument list
    // built later then names the moved file.
    EXPECT_EQ(0, rename(input->c_str(), moved.c_str()));
    *input = moved;
    return moved;
  }
};

TEST(SingleToolTrustTest, RefusesAnImageThatWouldReplaceAnInput) {
  struct Case {
    const char* name;
    // Changes the inputs; returns the arguments and the image refused.
    std::function<std::vector<std::string>(Inputs*, std::string* image)>
        prepare;
  };
  const Case kCases[] = {
      {"the mask named reconstruction.png",
       [](Inputs* in, std::string* image) {
         *image = in->MoveToImages(&in->mask, "reconstruction.png");
         return std::vector<std::string>{in->reconstruction, in->ground_truth,
                                         in->mask, in->images};
       }},
      {"the same file through a linked folder",
       [](Inputs* in, std::string* image) {
         in->MoveToImages(&in->mask, "reconstruction.png");
         const std::string link = in->scratch.File("link");
         // The mask is passed as vis/reconstruction.png but the image folder as link, so the two
         // path strings differ although they reach one file. Comparing text alone would miss the
         // clash.
         EXPECT_EQ(0, symlink(in->images.c_str(), link.c_str()));
         *image = link + "/reconstruction.png";
         return std::vector<std::string>{in->reconstruction, in->ground_truth,
                                         in->mask, link};
       }},
      {"a training image, another name of the reconstruction",
       [](Inputs* in, std::string* image) {
         *image = in->images + "/abs_errors.png";
         // A hard link gives one file two names, and resolving symbolic links leaves them
         // different. Only the identity of the file shows the clash.
         EXPECT_EQ(0, link(in->reconstruction.c_str(), image->c_str()));
         return std::vector<std::string>{in->reconstruction, in->ground_truth,
                                         in->mask, in->images, "true"};
       }},
      {"before an input that cannot be read",
       [](Inputs* in, std::string* image) {
         *image = in->MoveToImages(&in->ground_truth, "bad_2_0.png");
         // With the mask gone, the run has a second reason to fail. The refusal is still the one
         // expected, so it has to come before the missing mask is reported.
         EXPECT_EQ(0, unlink(in->mask.c_str()));
         return std::vector<std::string>{in->reconstruction, in->ground_truth,
                                         in->mask, in->images, "true"};
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Inputs inputs;
    std::string image;
    const std::vector<std::string> arguments = c.prepare(&inputs, &image);
    // Read after prepare, which sets the path and puts the file there.
    const std::string before = ReadFile(image);
    const RunResult run = RunTool(arguments);
    EXPECT_EQ(3, run.exit_status);
    EXPECT_EQ("", run.standard_output);
    EXPECT_EQ("The visualization image would replace an input: " + image + "\n",
              run.standard_error);
    EXPECT_EQ(before, ReadFile(image));
  }
  // Without "true" the training images are not written, so an input may
  // have their names.
  Inputs inputs;
  // The same name as in the last refused case, but with four arguments instead of five.
  inputs.MoveToImages(&inputs.ground_truth, "bad_2_0.png");
  const RunResult run = RunTool(
      {inputs.reconstruction, inputs.ground_truth, inputs.mask, inputs.images});
  EXPECT_EQ(0, run.exit_status) << run.standard_error;
}

TEST(SingleToolTrustTest, AFailedStandardOutputIsReported) {
  for (const FailingOutput& output : FailingOutputs()) {
    SCOPED_TRACE(output.name);
    // Made anew for each output, so the listing below cannot show an image from an earlier round.
    Inputs inputs;
    const RunResult run =
        RunSingleToolWith({inputs.reconstruction, inputs.ground_truth,
                           inputs.mask, inputs.images},
                          output.setup);
    if (output.is_ended_by_sigpipe) {
      // As a shell pipeline expects; no silent success either.
      EXPECT_EQ(SIGPIPE, run.signal);
      continue;
    }
    EXPECT_EQ(3, run.exit_status);
    EXPECT_EQ(kStandardOutputFailed, run.standard_error);
    // The image is written all the same when only the output failed.
    EXPECT_EQ(std::vector<std::string>{"reconstruction.png"},
              ListDirectory(inputs.images));
  }
}

TEST(SingleToolTrustTest, ALinkAtAnImageNameIsReplacedNotFollowed) {
  Inputs inputs;
  const std::string target = inputs.scratch.File("target");
  ASSERT_TRUE(WriteFile(target, "precious"));
  ASSERT_EQ(0, symlink(target.c_str(),
                       (inputs.images + "/reconstruction.png").c_str()));
  const RunResult run = RunTool(
      {inputs.reconstruction, inputs.ground_truth, inputs.mask, inputs.images});
  EXPECT_EQ(0, run.exit_status) << run.standard_error;
  // Writing through the link would have changed this file.
  EXPECT_EQ("precious", ReadFile(target));
  DecodedPng png;
  EXPECT_TRUE(DecodePng(inputs.images + "/reconstruction.png", &png));
}

TEST(SingleToolTrustTest, ASignalEndsTheRunAndLeavesTheOldImages) {
  for (const int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number);
    Inputs inputs;
    ASSERT_TRUE(WriteFile(inputs.images + "/reconstruction.png", "old"));
    // The run waits on the FIFO, its directory made, until the signal.
    ASSERT_EQ(0, unlink(inputs.reconstruction.c_str()));
    // mkfifo fails on an existing name, hence the unlink first. Opening a FIFO for reading blocks
    // until a writer opens it, which holds the run at a known point.
    ASSERT_EQ(0, mkfifo(inputs.reconstruction.c_str(), 0600));
    const std::vector<std::string> command = WrappedCommand(
        DISPARITY_EVAL_BINARY, {inputs.reconstruction, inputs.ground_truth,
                                inputs.mask, inputs.images, "true"});
    const RunResult run =
        RunUntilFifoIsOpened(command, inputs.reconstruction, signal_number);
    // The process must die of the signal itself; catching it and exiting with a status would fail
    // here.
    EXPECT_EQ(signal_number, run.signal);
    EXPECT_EQ("", run.standard_output);
    // An exact listing also catches a leftover temporary file or a training image already begun.
    EXPECT_EQ(std::vector<std::string>{"reconstruction.png"},
              ListDirectory(inputs.images));
    EXPECT_EQ("old", ReadFile(inputs.images + "/reconstruction.png"));
  }
}

}  // namespace
