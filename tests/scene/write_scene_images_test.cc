#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include "scene/scene_run.h"
#include "util/file_util.h"
#include "util/image_util.h"
#include "visualization/reconstruction_image.h"

namespace {

// A scene of two pixels side by side, evaluated by hand: the first pixel is
// non-occluded with an error of 1, the second has mask value 0 and an error
// of -1.
SceneEvaluation TwoPixelScene() {
  SceneEvaluation scene;
  scene.reconstruction = {2, 1, {2.0f, 0.0f}};
  scene.ground_truth = {2, 1, {1.0f, 1.0f}};
  scene.mask = {255, 0};
  scene.label_maps = {
      std::vector<PixelLabel>{kBadNonOccluded, kBadOccluded},
      std::vector<PixelLabel>{kGood, kGood},
      std::vector<PixelLabel>{kGood, kExcluded},
      std::vector<PixelLabel>{kGood, kGood},
  };
  scene.signed_errors = {1.0f, -1.0f};
  return scene;
}

SceneRequest TrainingRequest(const std::string& directory) {
  SceneRequest request;
  request.has_visualization_directory = true;
  request.visualization_directory = directory;
  request.create_training_visualizations = true;
  return request;
}

TEST(WriteSceneImagesTest, EachFileShowsItsData) {
  ScratchDirectory scratch;
  const SceneEvaluation scene = TwoPixelScene();
  SceneRequest request = TrainingRequest(scratch.path());
  request.has_ground_truth_image = true;
  std::vector<std::string> messages;
  float lowest = 0;
  float highest = 0;
  EXPECT_EQ(SceneFailure::kNone,
            WriteSceneImages(request, scene, &messages, &lowest, &highest));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(1.0f, lowest);
  EXPECT_EQ(1.0f, highest);
  RgbImage reconstruction_colors;
  ColorizeDisparities(std::vector<float>{2.0f, 0.0f}, 1.0f, 1.0f,
                      &reconstruction_colors);
  RgbImage truth_colors;
  ColorizeDisparities(std::vector<float>{1.0f, 1.0f}, 1.0f, 1.0f,
                      &truth_colors);
  const struct {
    const char* file_name;
    std::vector<uint8_t> bytes;
  } kExpected[] = {
      {"reconstruction.png", reconstruction_colors},
      {"bad_0_5.png", {0, 0, 0, 128, 128, 128}},
      {"bad_1_0.png", {255, 255, 255, 255, 255, 255}},
      {"bad_2_0.png", {255, 255, 255, 0, 0, 255}},
      {"bad_4_0.png", {255, 255, 255, 255, 255, 255}},
      // |e| = 1: 1 × 255.99 ÷ 5 + 0.5 = 51.7; e = 1: (1 ÷ 5 + 1) × 127.995
      // + 0.5 = 154.1; mask 0 is red alone, or flat grey when signed.
      {"abs_errors.png", {51, 51, 51, 51, 0, 0}},
      {"sgn_errors.png", {154, 154, 154, 128, 128, 128}},
      {"ground_truth.png", truth_colors},
  };
  for (const auto& expected : kExpected) {
    EXPECT_TRUE(PngHolds(scratch.File(expected.file_name), 2, 1,
                         PNG_COLOR_TYPE_RGB, expected.bytes));
  }
}

TEST(WriteSceneImagesTest, UnknownLabelKeepsTheColourBefore) {
  ScratchDirectory scratch;
  SceneEvaluation scene = TwoPixelScene();
  const PixelLabel unknown = static_cast<PixelLabel>(7);
  scene.label_maps = {
      std::vector<PixelLabel>{unknown, kBadOccluded},
      std::vector<PixelLabel>{kExcluded, unknown},
      std::vector<PixelLabel>{unknown, unknown},
      std::vector<PixelLabel>{kGood, static_cast<PixelLabel>(-1)},
  };
  std::vector<std::string> messages;
  ASSERT_EQ(SceneFailure::kNone,
            WriteSceneImages(TrainingRequest(scratch.path()), scene, &messages,
                             nullptr, nullptr));
  const struct {
    const char* file_name;
    std::vector<uint8_t> bytes;
  } kExpected[] = {
      {"bad_0_5.png", {0, 0, 0, 128, 128, 128}},
      {"bad_1_0.png", {0, 0, 255, 128, 128, 128}},
      {"bad_2_0.png", {0, 0, 255, 128, 128, 128}},
      {"bad_4_0.png", {255, 255, 255, 128, 128, 128}},
  };
  for (const auto& expected : kExpected) {
    EXPECT_TRUE(PngHolds(scratch.File(expected.file_name), 2, 1,
                         PNG_COLOR_TYPE_RGB, expected.bytes));
  }
}

TEST(WriteSceneImagesTest, AttemptsEveryImageAndNamesTheFailures) {
  ScratchDirectory scratch;
  // Directories in the way of two of the seven files.
  ASSERT_EQ(0, mkdir(scratch.File("bad_0_5.png").c_str(), 0700));
  ASSERT_EQ(0, mkdir(scratch.File("abs_errors.png").c_str(), 0700));
  std::vector<std::string> messages;
  EXPECT_EQ(SceneFailure::kImageWrite,
            WriteSceneImages(TrainingRequest(scratch.path()), TwoPixelScene(),
                             &messages, nullptr, nullptr));
  EXPECT_EQ((std::vector<std::string>{"Cannot write the visualization image: " +
                                          scratch.File("bad_0_5.png"),
                                      "Cannot write the visualization image: " +
                                          scratch.File("abs_errors.png")}),
            messages);
  for (const char* name : {"reconstruction.png", "bad_1_0.png", "bad_2_0.png",
                           "bad_4_0.png", "sgn_errors.png"}) {
    EXPECT_TRUE(FileExists(scratch.File(name))) << name;
  }
}

TEST(WriteSceneImagesTest, WithoutTheTrainingImagesOnlyTheReconstruction) {
  ScratchDirectory scratch;
  SceneRequest request = TrainingRequest(scratch.path());
  request.create_training_visualizations = false;
  std::vector<std::string> messages;
  EXPECT_EQ(SceneFailure::kNone, WriteSceneImages(request, TwoPixelScene(),
                                                  &messages, nullptr, nullptr));
  EXPECT_EQ(std::vector<std::string>{"reconstruction.png"},
            ListDirectory(scratch.path()));
}

}  // namespace
