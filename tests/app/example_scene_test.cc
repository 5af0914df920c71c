// The bundled example: its files come from the generator, and the tool's
// output on them is kept as a golden file.

#include <gtest/gtest.h>
#include <png.h>

#include "scene/scene_run.h"
#include "util/file_util.h"
#include "util/image_util.h"
#include "util/process_util.h"
#include "visualization/scene_images.h"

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

// The example benchmark, both methods and both manifests, as the generator
// writes it; the golden outputs beside them are the tool's, checked by
// BatchMethodsTest.
TEST(ExampleSceneTest, GeneratorRebuildsTheBundledBenchmark) {
  ScratchDirectory scratch;
  const RunResult run =
      RunProgram(MAKE_EXAMPLE_SCENE_BINARY, {"--benchmark", scratch.path()});
  ASSERT_EQ(0, run.exit_status) << run.standard_error;
  const std::string bundled =
      std::string(DISPARITY_EVAL_SOURCE_DIR) + "/examples/benchmark";
  EXPECT_EQ((std::vector<std::string>{"manifest.tsv", "methods.tsv", "scene1",
                                      "scene2", "scene3"}),
            ListDirectory(scratch.path()));
  for (const std::string& entry : ListDirectory(scratch.path())) {
    const std::vector<std::string> files = ListDirectory(scratch.File(entry));
    for (const std::string& file :
         files.empty() ? std::vector<std::string>{""} : files) {
      const std::string name = file.empty() ? entry : entry + "/" + file;
      SCOPED_TRACE(name);
      const std::string bytes = ReadFile(bundled + "/" + name);
      ASSERT_FALSE(bytes.empty());
      EXPECT_TRUE(bytes == ReadFile(scratch.File(name)));
    }
  }
  EXPECT_EQ(8u, ListDirectory(scratch.File("scene1")).size());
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

// The seven images of the example hold what the image builders make of the
// example's maps: each file gets the right picture of the right data.
TEST(ExampleSceneTest, TrainingImagesShowTheExample) {
  const std::string reconstruction_path =
      kExampleDirectory + "/reconstruction.pfm";
  const std::string ground_truth_path = kExampleDirectory + "/ground_truth.pfm";
  const std::string mask_path = kExampleDirectory + "/mask.png";
  ScratchDirectory scratch;
  const RunResult run = RunTool({reconstruction_path, ground_truth_path,
                                 mask_path, scratch.path(), "true"});
  ASSERT_EQ(0, run.exit_status) << run.standard_error;

  // The same inputs, evaluated in the process with the training outputs.
  SceneRequest request;
  request.reconstruction_path = reconstruction_path;
  request.ground_truth_path = ground_truth_path;
  request.mask_path = mask_path;
  request.images.has_directory = true;
  request.images.directory = scratch.path();
  request.images.has_training_images = true;
  SceneEvaluation evaluation;
  std::string message;
  ASSERT_EQ(SceneFailure::kNone, EvaluateScene(request, &evaluation, &message));
  const SceneMaps maps = SceneMapsOf(evaluation);

  // Each image drawn apart from the others, on a blank buffer.
  std::vector<std::pair<std::string, RgbImage>> expected;
  for (const SceneImageEntry& entry : kSceneImages) {
    if (entry.group == SceneImageGroup::kReport) continue;
    RgbImage image;
    DrawSceneImage(entry, maps, &image);
    expected.push_back({entry.file_name, image});
  }
  ASSERT_EQ(7u, expected.size());

  for (const auto& image : expected) {
    EXPECT_TRUE(PngHolds(scratch.File(image.first), 200, 150,
                         PNG_COLOR_TYPE_RGB, image.second));
  }
}

}  // namespace
