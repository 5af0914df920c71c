/*
 * Passes hand-made SceneEvaluation values to WriteSceneImages and inspects the PNG files it leaves
 * in a scratch directory. Nothing is evaluated here, so a test can choose labels, errors and maps
 * freely, including unknown labels. TrainingRequest sets the directory and asks for the training
 * images, and tests switch the groups from there: the reconstruction image is the base, the
 * training images add six files, the report images two, and thumbnails double the count for a wide
 * enough scene.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>

#include "scene/scene_run.h"
#include "util/file_util.h"
#include "util/image_util.h"
#include "visualization/reconstruction_image.h"
#include "visualization/thumbnail.h"

namespace {

// A scene of two pixels side by side, evaluated by hand: the first pixel is
// non-occluded with an error of 1, the second has mask value 0 and an error
// of -1.
SceneEvaluation TwoPixelScene() {
  SceneEvaluation scene;
  scene.reconstruction = {2, 1, {2.0f, 0.0f}};
  scene.ground_truth = {2, 1, {1.0f, 1.0f}};
  scene.mask = {255, 0};
  // One map for each bad-pixel image, in the order bad_0_5, bad_1_0, bad_2_0, bad_4_0. Together
  // they use four labels, so the colour of each can be checked: black for kBadNonOccluded, grey
  // for kBadOccluded, white for kGood and blue for kExcluded.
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
  request.images.has_directory = true;
  request.images.directory = directory;
  request.images.has_training_images = true;
  return request;
}

TEST(WriteSceneImagesTest, EachFileShowsItsData) {
  ScratchDirectory scratch;
  const SceneEvaluation scene = TwoPixelScene();
  SceneRequest request = TrainingRequest(scratch.path());
  request.images.has_report_images = true;
  std::vector<std::string> messages;
  // Both start at 0 so that the expected 1 has to come from the call. The range is that of the
  // ground truth, 1 to 1; the reconstruction's would be 0 to 2.
  float lowest = 0;
  float highest = 0;
  EXPECT_EQ(SceneFailure::kNone,
            WriteSceneImages(request, scene, &messages, &lowest, &highest));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(1.0f, lowest);
  EXPECT_EQ(1.0f, highest);
  RgbImage reconstruction_colors;
  // The expected colours come from ColorizeDisparities itself, so these entries check which values
  // and range reach the image, not the colour scale. The reconstruction is coloured with the
  // ground truth's range too.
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
  // The colour before is that of the same pixel in the previous map, not of its left neighbour.
  // Pixel 1 is grey in the first map and stays grey through three unknown labels; pixel 0 starts
  // black, turns blue in the second map, keeps that in the third and turns white in the fourth.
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
  // A directory cannot be opened as a file for writing, even by root, whom permission bits would
  // not stop.
  ASSERT_EQ(0, mkdir(scratch.File("abs_errors.png").c_str(), 0700));
  std::vector<std::string> messages;
  EXPECT_EQ(SceneFailure::kImageWrite,
            WriteSceneImages(TrainingRequest(scratch.path()), TwoPixelScene(),
                             &messages, nullptr, nullptr));
  // The messages follow the order of writing, one for each failed file, while the two failures
  // share a single return value.
  EXPECT_EQ((std::vector<std::string>{"Cannot write the visualization image: " +
                                          scratch.File("bad_0_5.png"),
                                      "Cannot write the visualization image: " +
                                          scratch.File("abs_errors.png")}),
            messages);
  // The images that come after a blocked one show that a failure does not end the run. The two
  // blocked names are left out, since their directories exist anyway.
  for (const char* name : {"reconstruction.png", "bad_1_0.png", "bad_2_0.png",
                           "bad_4_0.png", "sgn_errors.png"}) {
    EXPECT_TRUE(FileExists(scratch.File(name))) << name;
  }
}

TEST(WriteSceneImagesTest, WithoutTheTrainingImagesOnlyTheReconstruction) {
  ScratchDirectory scratch;
  SceneRequest request = TrainingRequest(scratch.path());
  request.images.has_training_images = false;
  std::vector<std::string> messages;
  EXPECT_EQ(SceneFailure::kNone, WriteSceneImages(request, TwoPixelScene(),
                                                  &messages, nullptr, nullptr));
  EXPECT_EQ(std::vector<std::string>{"reconstruction.png"},
            ListDirectory(scratch.path()));
}

// A scene as TwoPixelScene's first pixel, wider than a thumbnail, so each
// image gets one when thumbnails are asked for.
SceneEvaluation WideScene() {
  const int32_t width = kThumbnailMaxWidth + 1;
  SceneEvaluation scene;
  scene.reconstruction = {width, 1, FloatPixels(width, 2.0f)};
  scene.ground_truth = {width, 1, FloatPixels(width, 1.0f)};
  scene.mask.assign(width, 255);
  scene.label_maps = {std::vector<PixelLabel>(width, kBadNonOccluded),
                      std::vector<PixelLabel>(width, kGood),
                      std::vector<PixelLabel>(width, kGood),
                      std::vector<PixelLabel>(width, kGood)};
  scene.signed_errors.assign(width, 1.0f);
  return scene;
}

// The batch tool checks the files SceneImageFileNames gives against the
// inputs before any scene runs; a file written but not named there would
// escape that check.
TEST(WriteSceneImagesTest, WritesExactlyTheFilesItsOutputsName) {
  // The count is stated apart from the names, because a file missing from both lists would
  // otherwise go unnoticed. With training and report images it is 1 + 6 + 2 = 9, and thumbnails
  // make that 18.
  const struct {
    bool has_training_images;
    bool has_report_images;
    bool has_thumbnails;
    size_t files;
  } kCases[] = {
      {false, false, false, 1}, {true, false, false, 7},
      {false, true, false, 3},  {true, true, false, 9},
      {false, false, true, 2},  {true, true, true, 18},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.has_training_images
                                    << c.has_report_images << c.has_thumbnails);
    // Each case needs a new directory, or files left by the case before would be listed as
    // written.
    ScratchDirectory scratch;
    SceneRequest request = TrainingRequest(scratch.path());
    request.images.has_training_images = c.has_training_images;
    request.images.has_report_images = c.has_report_images;
    request.images.has_thumbnails = c.has_thumbnails;
    std::vector<std::string> messages;
    ASSERT_EQ(
        SceneFailure::kNone,
        WriteSceneImages(request, WideScene(), &messages, nullptr, nullptr));
    // These are bare names, as ListDirectory gives them. Sorting makes the order irrelevant, but a
    // name given twice would still fail, since a directory holds a name only once.
    std::vector<std::string> named =
        SceneImageFileNames(request.images, SceneImagesOf(request));
    std::sort(named.begin(), named.end());
    std::vector<std::string> written = ListDirectory(scratch.path());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(named, written);
    EXPECT_EQ(c.files, written.size());
  }
}

}  // namespace
