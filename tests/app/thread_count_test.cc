// disparity-eval with DISPARITY_EVAL_THREADS: every thread count prints,
// writes and reports exactly what one thread does, on good scenes and on
// each way a run fails.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/synthetic_scene.h"
#include "util/file_util.h"
#include "util/image_util.h"
#include "util/process_control.h"

namespace {

const std::string kExamples =
    std::string(DISPARITY_EVAL_SOURCE_DIR) + "/examples";

const char* const kOtherThreadCounts[] = {"2", "3", "8"};

// What a run showed: its status, both streams and the bytes of every file
// in its output directory, by name.
struct Observed {
  int exit_status = -1;
  int signal = 0;
  std::string standard_output;
  std::string standard_error;
  std::map<std::string, std::string> files;
};

// Runs the tool with `threads` threads on the arguments that `arguments`
// makes for an output directory (which does not exist yet) in a fresh
// scratch directory, called OUT in the messages kept.
Observed RunWithThreads(
    const std::string& threads,
    const std::function<std::vector<std::string>(const std::string&)>&
        arguments,
    ProcessSetup setup = ProcessSetup()) {
  ScratchDirectory scratch;
  const std::string output = scratch.File("out");
  setup.environment = {"DISPARITY_EVAL_THREADS=" + threads};
  const RunResult run = RunSingleToolWith(arguments(output), setup);
  // Each run has its own directory; the messages name it as OUT.
  std::string standard_error = run.standard_error;
  for (size_t at = standard_error.find(output); at != std::string::npos;
       at = standard_error.find(output, at)) {
    standard_error.replace(at, output.size(), "OUT");
  }
  Observed observed{
      run.exit_status, run.signal, run.standard_output, standard_error, {}};
  for (const std::string& name : ListDirectory(output)) {
    observed.files[name] = ReadFile(output + "/" + name);
  }
  return observed;
}

// Runs with one thread and with each other count, and requires the same of
// all; returns the one-thread run.
Observed ExpectSameOnEveryThreadCount(
    const std::function<std::vector<std::string>(const std::string&)>&
        arguments,
    const ProcessSetup& setup = ProcessSetup()) {
  const Observed one = RunWithThreads("1", arguments, setup);
  for (const char* threads : kOtherThreadCounts) {
    SCOPED_TRACE(std::string("threads ") + threads);
    const Observed many = RunWithThreads(threads, arguments, setup);
    EXPECT_EQ(one.exit_status, many.exit_status);
    EXPECT_EQ(one.signal, many.signal);
    EXPECT_EQ(one.standard_output, many.standard_output);
    EXPECT_EQ(one.standard_error, many.standard_error);
    EXPECT_EQ(one.files.size(), many.files.size());
    for (const auto& file : one.files) {
      SCOPED_TRACE(file.first);
      const auto other = many.files.find(file.first);
      // Not EXPECT_EQ: a difference would print megabytes.
      EXPECT_TRUE(other != many.files.end() && file.second == other->second);
    }
  }
  return one;
}

// The three kinds of run on one scene: the metrics, with a directory, and
// with the training images (or the first only); each must also succeed.
void ExpectSameRunsOfScene(const std::string& directory, bool has_image_runs) {
  const std::vector<std::string> inputs = {directory + "/reconstruction.pfm",
                                           directory + "/ground_truth.pfm",
                                           directory + "/mask.png"};
  std::vector<std::vector<std::string>> extras = {{}};
  if (has_image_runs) {
    extras.push_back({"DIR"});
    extras.push_back({"DIR", "true"});
  }
  for (const std::vector<std::string>& extra : extras) {
    SCOPED_TRACE(directory + " with " + std::to_string(extra.size()) +
                 " more arguments");
    const Observed one =
        ExpectSameOnEveryThreadCount([&](const std::string& output) {
          std::vector<std::string> arguments = inputs;
          for (const std::string& argument : extra) {
            arguments.push_back(argument == "DIR" ? output : argument);
          }
          return arguments;
        });
    EXPECT_EQ(0, one.exit_status) << one.standard_error;
    EXPECT_EQ(extra.empty()       ? 0u
              : extra.size() == 1 ? 1u
                                  : 7u,
              one.files.size());
  }
}

TEST(ThreadCountTest, ExampleAndBenchmarkScenesGiveTheSameBytes) {
  for (const char* scene :
       {"scene", "benchmark/scene1", "benchmark/scene2", "benchmark/scene3"}) {
    ExpectSameRunsOfScene(kExamples + "/" + scene, true);
  }
}

// Big enough that the pass's chunks reach their largest size for up to
// three threads, so that each thread counts many of them. The metrics
// alone: writing a PNG of this size would take most of the test's time.
// The runs with images, whose pass keeps its errors apart from the
// reconstruction, are the example scenes' above and the large maps' of
// threaded_evaluation_test.
TEST(ThreadCountTest, LargeSceneGivesTheSameBytes) {
  ScratchDirectory scratch;
  ASSERT_TRUE(
      WriteSyntheticScene(MakeSyntheticScene(3000, 2000, 11), scratch.path()));
  ExpectSameRunsOfScene(scratch.path(), false);
}

// Each failure of a run, with a second fault behind the first where one
// thread would never reach it: the failure reported is the first in the
// order reconstruction, ground truth, sizes, mask, images.
TEST(ThreadCountTest, FailuresAreReportedAsByOneThread) {
  ScratchDirectory scratch;
  const std::string good_map = scratch.File("good.pfm");
  const std::string wide_map = scratch.File("wide.pfm");
  const std::string bad_map = scratch.File("bad.pfm");
  const std::string good_mask = scratch.File("good.png");
  const std::string small_mask = scratch.File("small.png");
  const std::string bad_mask = scratch.File("bad.png");
  const std::string missing = scratch.File("missing");
  ASSERT_TRUE(WriteFile(good_map, PfmFile(3, 2, {1, 2, 3, 4, 5, 6})));
  ASSERT_TRUE(WriteFile(wide_map, PfmFile(4, 2, {1, 2, 3, 4, 5, 6, 7, 8})));
  ASSERT_TRUE(WriteFile(bad_map, "Pf\n3 2\n-1\nshort"));
  ASSERT_TRUE(WriteGrayPng(good_mask, 3, 2, {255, 255, 0, 255, 128, 255}));
  ASSERT_TRUE(WriteGrayPng(small_mask, 2, 2, {255, 255, 255, 255}));
  ASSERT_TRUE(WriteFile(bad_mask, "not a PNG"));
  // The mask is read beside the ground truth, before its size is known:
  // neither a header far larger than the maps nor one of another size in
  // front of damaged pixels may be reported as anything but the size.
  const std::string vast_mask = scratch.File("vast.png");
  const std::string short_mask = scratch.File("short.png");
  const std::string small_bytes = ReadFile(small_mask);
  ASSERT_TRUE(
      WriteFile(vast_mask, WithPngHeaderSize(small_bytes, 100000, 100000)));
  ASSERT_TRUE(WriteFile(short_mask, small_bytes.substr(0, 40)));
  // Cut inside its image data: libpng itself prints "libpng error: ..." on
  // the way to the failure, which one thread prints only when it gets to
  // the mask.
  const std::string cut_mask = scratch.File("cut.png");
  ASSERT_TRUE(WriteGrayPng(cut_mask, 3, 2, {255, 255, 0, 255, 128, 255}));
  const std::string whole_mask = ReadFile(cut_mask);
  ASSERT_TRUE(
      WriteFile(cut_mask, whole_mask.substr(0, whole_mask.size() - 20)));
  // Of another size than the maps and cut in its pixels: one thread stops
  // at its header, before libpng meets the cut.
  const std::string small_cut_mask = scratch.File("small_cut.png");
  const std::string small_whole = ReadFile(small_mask);
  ASSERT_TRUE(WriteFile(small_cut_mask,
                        small_whole.substr(0, small_whole.size() - 20)));
  // Cut halfway through its pixels, of the maps' size: on threads the pass
  // starts on the rows decoded before the cut, and its outcome is dropped.
  const std::string half = scratch.File("half");
  ASSERT_EQ(0, mkdir(half.c_str(), 0755));
  ASSERT_TRUE(WriteSyntheticScene(MakeSyntheticScene(300, 200, 5), half));
  const std::string half_mask = ReadFile(half + "/mask.png");
  ASSERT_TRUE(
      WriteFile(half + "/mask.png", half_mask.substr(0, half_mask.size() / 2)));
  struct Case {
    const char* name;
    std::vector<std::string> inputs;
    int exit_status;
  };
  const Case kCases[] = {
      {"a mask cut halfway",
       {half + "/reconstruction.pfm", half + "/ground_truth.pfm",
        half + "/mask.png"},
       1},
      {"reconstruction and a cut mask", {bad_map, good_map, cut_mask}, 2},
      {"ground truth and a cut mask", {good_map, bad_map, cut_mask}, 1},
      {"sizes and a cut mask", {wide_map, good_map, cut_mask}, 2},
      {"a cut mask", {good_map, good_map, cut_mask}, 1},
      {"mask size, cut in its pixels", {good_map, good_map, small_cut_mask}, 1},
      {"reconstruction and ground truth", {missing, bad_map, bad_mask}, 2},
      {"reconstruction alone", {bad_map, good_map, good_mask}, 2},
      {"ground truth and mask", {good_map, bad_map, missing}, 1},
      {"sizes and mask", {wide_map, good_map, bad_mask}, 2},
      {"mask size", {good_map, good_map, small_mask}, 1},
      {"vast mask", {good_map, good_map, vast_mask}, 1},
      {"mask size, cut short", {good_map, good_map, short_mask}, 1},
      {"mask", {good_map, good_map, bad_mask}, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const bool has_directory : {false, true}) {
      const Observed one =
          ExpectSameOnEveryThreadCount([&](const std::string& output) {
            std::vector<std::string> arguments = c.inputs;
            if (has_directory) {
              arguments.push_back(output);
              arguments.push_back("true");
            }
            return arguments;
          });
      EXPECT_EQ(c.exit_status, one.exit_status);
      EXPECT_EQ("", one.standard_output);
      EXPECT_NE("", one.standard_error);
      // libpng's own line comes only where one thread reads the mask far
      // enough to fail inside libpng.
      const std::string name = c.name;
      EXPECT_EQ(name == "a cut mask" || name == "mask size, cut short" ||
                    name == "a mask cut halfway",
                one.standard_error.rfind("libpng error: ", 0) == 0)
          << one.standard_error;
    }
  }
}

// A mask that can be read only once, from a FIFO, gives the metrics on
// threads as on one: the mask read beside the maps opens it once.
TEST(ThreadCountTest, AMaskFromAFifoIsReadOnce) {
  ScratchDirectory scratch;
  const std::string map = scratch.File("map.pfm");
  const std::string mask = scratch.File("mask.png");
  const std::string fifo = scratch.File("fifo.png");
  ASSERT_TRUE(WriteFile(map, PfmFile(3, 2, {1, 2, 3, 4, 5, 6})));
  ASSERT_TRUE(WriteGrayPng(mask, 3, 2, {255, 255, 0, 255, 128, 255}));
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  const std::string mask_bytes = ReadFile(mask);
  const RunResult from_file = RunTool({map, map, mask});
  ASSERT_EQ(0, from_file.exit_status);
  // A reader that closes early must fail the write, not end the test.
  void (*old_handler)(int) = signal(SIGPIPE, SIG_IGN);
  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(std::string("threads ") + threads);
    ProcessSetup setup;
    setup.environment = {std::string("DISPARITY_EVAL_THREADS=") + threads};
    setup.alarm_seconds = 60;
    const std::vector<std::string> command =
        WrappedCommand(DISPARITY_EVAL_BINARY, {map, map, fifo});
    StartedProcess process;
    ASSERT_TRUE(StartProcess(command[0], {command.begin() + 1, command.end()},
                             setup, &process));
    const int writer = OpenFifoOnceRead(fifo, process.pid);
    if (writer >= 0) {
      EXPECT_EQ(static_cast<ssize_t>(mask_bytes.size()),
                write(writer, mask_bytes.data(), mask_bytes.size()));
      close(writer);
    }
    const RunResult run = FinishProcess(&process);
    EXPECT_EQ(0, run.signal);
    EXPECT_EQ(0, run.exit_status) << run.standard_error;
    EXPECT_EQ(from_file.standard_output, run.standard_output);
  }
  signal(SIGPIPE, old_handler);
}

// A file size limit that the larger images exceed (SIGXFSZ ignored, so
// their writes fail as on a full disk): on any thread count the same
// images fail, with the messages (and any line of libpng's) in the table's
// order, and the same ones are left in the folder.
TEST(ThreadCountTest, FailedWritesLeaveWhatOneThreadLeaves) {
  const std::string scene = kExamples + "/scene";
  const std::vector<std::string> inputs = {scene + "/reconstruction.pfm",
                                           scene + "/ground_truth.pfm",
                                           scene + "/mask.png"};
  for (const rlim_t limit : {rlim_t{6} << 10, rlim_t{40} << 10}) {
    SCOPED_TRACE(limit);
    ProcessSetup setup;
    // Standard output and error are pipes, which the limit does not bind.
    setup.file_size_limit = limit;
    const Observed one = ExpectSameOnEveryThreadCount(
        [&](const std::string& output) {
          std::vector<std::string> arguments = inputs;
          arguments.push_back(output);
          arguments.push_back("true");
          return arguments;
        },
        setup);
    EXPECT_EQ(3, one.exit_status);
    EXPECT_NE(std::string::npos,
              one.standard_error.find(
                  "Cannot write the visualization image: OUT/sgn_errors.png"));
    EXPECT_FALSE(one.files.empty());
    EXPECT_LT(one.files.size(), 7u);
  }
}

// Images that cannot be written are each reported, in the order of the
// table, after the metrics; the others are written.
TEST(ThreadCountTest, FailedImagesAreReportedInTableOrder) {
  ScratchDirectory scratch;
  const std::string map = scratch.File("map.pfm");
  const std::string mask = scratch.File("mask.png");
  ASSERT_TRUE(WriteFile(map, PfmFile(3, 2, {1, 2, 3, 4, 5, 6})));
  ASSERT_TRUE(WriteGrayPng(mask, 3, 2, {255, 255, 0, 255, 128, 255}));
  const Observed one =
      ExpectSameOnEveryThreadCount([&](const std::string& output) {
        // A directory in the place of two images makes their writes fail.
        mkdir(output.c_str(), 0755);
        mkdir((output + "/sgn_errors.png").c_str(), 0755);
        mkdir((output + "/bad_1_0.png").c_str(), 0755);
        return std::vector<std::string>{map, map, mask, output, "true"};
      });
  EXPECT_EQ(3, one.exit_status);
  EXPECT_NE("", one.standard_output);
  EXPECT_EQ(
      "Cannot write the visualization image: OUT/bad_1_0.png\n"
      "Cannot write the visualization image: OUT/sgn_errors.png\n",
      one.standard_error);
  EXPECT_EQ(5u, one.files.size() - 2);
}

}  // namespace
