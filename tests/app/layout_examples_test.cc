// The examples of three benchmark layouts under examples/layouts: the
// generator rebuilds them byte for byte, and the command that
// docs/benchmarks.md gives for each scores it as its golden file says.

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include "util/file_util.h"
#include "util/process_util.h"

namespace {

// Put before the paths into the source tree, so that they do not depend on the folder the test is
// started from.
const std::string kSource = DISPARITY_EVAL_SOURCE_DIR;

// Every file under `root`, by its path relative to `root`, sorted.
std::vector<std::string> FilesUnder(const std::string& root) {
  namespace fs = boost::filesystem;
  std::vector<std::string> files;
  boost::system::error_code error;
  // With an error code, a folder that cannot be read ends the loop instead of throwing. The list
  // then holds only what was found so far, which the callers' comparisons have to notice.
  for (fs::recursive_directory_iterator it(root, error), end;
       !error && it != end; it.increment(error)) {
    if (fs::is_regular_file(it->status())) {
      // `root` must not end in a slash: the + 1 skips the one separator after it, as in
      // "/t/x/driving/a" under "/t/x", which gives "driving/a".
      files.push_back(it->path().string().substr(root.size() + 1));
    }
  }
  // The iterator promises no order, and the lists are compared entry by entry.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(LayoutExamplesTest, GeneratorRebuildsTheBundledFiles) {
  ScratchDirectory scratch;
  const RunResult run =
      RunProgram(MAKE_LAYOUT_EXAMPLES_BINARY, {scratch.path()});
  ASSERT_EQ(0, run.exit_status) << run.standard_error;
  const std::vector<std::string> generated = FilesUnder(scratch.path());
  // This count has to change together with the generator's set of files.
  ASSERT_EQ(17u, generated.size());
  std::vector<std::string> expected = generated;
  // The generator does not write the golden files, so they are added by hand: 17 + 3 = 20 bundled
  // files, and any other file in that tree fails the comparison.
  for (const char* layout : {"driving", "middlebury", "scene_flow"}) {
    expected.push_back(std::string(layout) + "/expected_output.txt");
  }
  std::sort(expected.begin(), expected.end());
  const std::string bundled = kSource + "/examples/layouts";
  EXPECT_EQ(expected, FilesUnder(bundled));
  size_t total_size = 0;
  for (const std::string& file : generated) {
    SCOPED_TRACE(file);
    const std::string bytes = ReadFile(bundled + "/" + file);
    // EXPECT_TRUE keeps a mismatch from printing binary contents; the trace names the file.
    EXPECT_TRUE(bytes == ReadFile(scratch.File(file)));
    total_size += bytes.size();
  }
  EXPECT_LT(total_size, 20000u);  // the examples stay tiny
}

TEST(LayoutExamplesTest, EachDocumentedCommandScoresItsExample) {
  struct Case {
    const char* layout;
    std::vector<std::string> arguments;  // paths relative to the source tree
  };
  const Case kCases[] = {
      {"middlebury",
       {"examples/layouts/middlebury", "--reconstruction", "disp0.pfm",
        "--ground-truth", "disp0GT.pfm", "--mask", "mask0nocc.png"}},
      {"driving", {"--manifest", "examples/layouts/driving/manifest.tsv"}},
      {"scene_flow",
       {"examples/layouts/scene_flow", "--reconstruction", "prediction.npy",
        "--ground-truth", "disparity.pfm", "--non-occluded-ground-truth",
        "disparity.pfm"}},
  };
  const std::string document = ReadFile(kSource + "/docs/benchmarks.md");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.layout);
    std::string command = "disparity-eval-batch";
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) {
      command += " " + argument;
      // Only the arguments that start with "examples/" get the source folder in front for the run.
      // Names such as disp0.pfm stay as they are, and `command` keeps the relative form for the
      // search in the document.
      const bool is_path = argument.rfind("examples/", 0) == 0;
      arguments.push_back(is_path ? kSource + "/" + argument : argument);
    }
    // The text must stand in the document on one line with single spaces.
    EXPECT_NE(std::string::npos, document.find(command)) << command;
    const RunResult run = RunBatchTool(arguments);
    EXPECT_EQ(0, run.exit_status);
    EXPECT_EQ("", run.standard_error);
    EXPECT_EQ(ReadFile(kSource + "/examples/layouts/" + c.layout +
                       "/expected_output.txt"),
              run.standard_output);
  }
}

}  // namespace
