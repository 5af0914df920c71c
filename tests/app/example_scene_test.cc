// The bundled example: its files come from the generator, and the tool's
// output on them is kept as a golden file.

#include <gtest/gtest.h>

#include "app/scene_run.h"
#include "app/visualization_run.h"
#include "test_util.h"
#include "visualization/bad_pixel_images.h"
#include "visualization/error_images.h"
#include "visualization/reconstruction_image.h"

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
  request.has_visualization_directory = true;
  request.visualization_directory = scratch.path();
  request.create_training_visualizations = true;
  SceneEvaluation evaluation;
  int exit_status = 0;
  std::string message;
  ASSERT_TRUE(EvaluateScene(request, &evaluation, &exit_status, &message));
  const FloatImage& reconstruction = evaluation.reconstruction;
  const FloatImage& ground_truth = evaluation.ground_truth;
  const GrayImage& mask = evaluation.mask;
  const BadPixelMaps& label_maps = evaluation.label_maps;
  const SignedErrors& signed_errors = evaluation.signed_errors;

  std::vector<std::pair<std::string, RgbImage>> expected(7);
  float lowest;
  float highest;
  FindFiniteRange(ground_truth.pixels, &lowest, &highest);
  expected[0].first = "reconstruction.png";
  ColorizeDisparities(reconstruction.pixels, lowest, highest,
                      &expected[0].second);
  const char* kBadNames[] = {"bad_0_5.png", "bad_1_0.png", "bad_2_0.png",
                             "bad_4_0.png"};
  for (int t = 0; t < kThresholdCount; ++t) {
    expected[1 + t].first = kBadNames[t];
    expected[1 + t].second.assign(3 * mask.size(), 0);
    PaintLabels(label_maps[t], &expected[1 + t].second);
  }
  expected[5].first = "abs_errors.png";
  expected[6].first = "sgn_errors.png";
  DrawErrorImages(signed_errors, mask, &expected[5].second,
                  &expected[6].second);

  for (const auto& image : expected) {
    SCOPED_TRACE(image.first);
    DecodedPng png;
    ASSERT_TRUE(DecodePng(scratch.File(image.first), &png));
    EXPECT_EQ(200u, png.width);
    EXPECT_EQ(150u, png.height);
    EXPECT_TRUE(image.second == png.bytes);
  }
}

}  // namespace
