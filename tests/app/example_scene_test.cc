// The bundled example: its files come from the generator, and the tool's
// output on them is kept as a golden file.

#include <gtest/gtest.h>

#include "test_util.h"

namespace {

const std::string kExampleDirectory =
    std::string(DISPARITY_EVAL_SOURCE_DIR) + "/examples/scene";

TEST(ExampleSceneTest, GeneratorRebuildsTheBundledFiles) {
  ScratchDirectory scratch;
  const RunResult run = RunProgram(MAKE_EXAMPLE_SCENE_BINARY, {scratch.path()});
  ASSERT_EQ(0, run.exit_status) << run.standard_error;
  for (const char* name :
       {"reconstruction.pfm", "ground_truth.pfm", "mask.png"}) {
    SCOPED_TRACE(name);
    const std::string bundled = ReadFile(kExampleDirectory + "/" + name);
    ASSERT_FALSE(bundled.empty());
    EXPECT_TRUE(bundled == ReadFile(scratch.File(name)));
  }
}

TEST(ExampleSceneTest, OutputMatchesTheGoldenFile) {
  const RunResult run = RunTool({kExampleDirectory + "/reconstruction.pfm",
                                 kExampleDirectory + "/ground_truth.pfm",
                                 kExampleDirectory + "/mask.png"});
  EXPECT_EQ(0, run.exit_status);
  EXPECT_EQ("", run.standard_error);
  EXPECT_EQ(ReadFile(kExampleDirectory + "/expected_output.txt"),
            run.standard_output);
}

}  // namespace
