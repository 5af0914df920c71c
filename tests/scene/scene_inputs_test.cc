/*
 * Runs EvaluateScene on a 2 × 2 scene written to disk and checks the mask it builds, the errors it
 * averages and the failures it reports. Scene writes the reconstruction and the ground truth and
 * fills in a request; a test then adds or overwrites files, sets the request's flags and evaluates
 * last, because the maps are read from those paths. The errors at pixels 0, 2 and 3 are 0.25, 0.5
 * and 3 unless a test changes the ground truth.
 */
#include "scene/scene_inputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "util/file_util.h"
#include "util/image_util.h"
#include "util/npy_bytes.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A 2 × 2 scene; pixel 1 has no ground truth.
struct Scene {
  ScratchDirectory scratch;
  SceneRequest request;

  // The mask and the non-occluded map are only named here, not written, so a test that needs one
  // writes it first. The writes are checked with EXPECT because gtest's ASSERT macros return from
  // the function and cannot be used in a constructor.
  Scene() {
    request.reconstruction_path = scratch.File("reconstruction.npy");
    request.ground_truth_path = scratch.File("ground_truth.pfm");
    request.mask_path = scratch.File("mask.png");
    request.non_occluded_ground_truth_path = scratch.File("non_occluded.npy");
    request.inputs = SceneInputs::kEveryFormat;
    EXPECT_TRUE(WriteFile(request.reconstruction_path,
                          NpyMapFile({}, 2, 2, {1.25f, 2, 1.5f, 0})));
    EXPECT_TRUE(WriteFile(request.ground_truth_path,
                          PfmFile(2, 2, {1, kInfinity, 2, 3})));
  }
};

TEST(ReadNonOccludedGroundTruthTest, MarksPixelsWithAValueAsNonOccluded) {
  Scene scene;
  // The second ground truth has a value at pixels 0 and 1; pixel 1 has
  // none in the ground truth itself.
  ASSERT_TRUE(
      WriteFile(scene.request.non_occluded_ground_truth_path,
                NpyMapFile({}, 2, 2, {1, 5, kInfinity, std::nanf("")})));
  // This flag, not the path being set, selects the second ground truth over the mask file;
  // clearing it further down brings mask_path into use.
  scene.request.has_non_occluded_ground_truth = true;
  SceneEvaluation evaluation;
  std::string message;
  ASSERT_EQ(SceneFailure::kNone,
            EvaluateScene(scene.request, &evaluation, &message))
      << message;
  // 255 where it has a value; else 128 with ground truth, 0 without.
  EXPECT_EQ(GrayImage({255, 255, 128, 128}), evaluation.mask);
  // Non-occluded: pixel 0 alone is evaluated (error 0.25). All: 0, 2, 3.
  EXPECT_EQ(1.0, ResultOf(evaluation.non_occluded).coverage);
  EXPECT_EQ(0.25, ResultOf(evaluation.non_occluded).avgerr);
  EXPECT_EQ((0.25 + 0.5 + 3) / 3, ResultOf(evaluation.all).avgerr);

  // The same as the mask that marks it so.
  ASSERT_TRUE(WriteGrayPng(scene.request.mask_path, 2, 2, {255, 0, 128, 0}));
  // The file differs from the derived mask at pixel 1 (0, not 255) and pixel 3 (0, not 128).
  // Neither changes the averages: pixel 1 has no ground truth, and a pixel with mask value 0 still
  // counts among all pixels.
  scene.request.has_non_occluded_ground_truth = false;
  SceneEvaluation with_mask;
  ASSERT_EQ(SceneFailure::kNone,
            EvaluateScene(scene.request, &with_mask, &message))
      << message;
  EXPECT_EQ(ResultOf(with_mask.non_occluded).avgerr,
            ResultOf(evaluation.non_occluded).avgerr);
  EXPECT_EQ(ResultOf(with_mask.all).rms, ResultOf(evaluation.all).rms);
}

TEST(ReadNonOccludedGroundTruthTest, TheGroundTruthsMarkIsNoValueThereToo) {
  // Both ground truths mark a missing value with 0: pixel 2 has none in
  // the ground truth, pixel 3 none in the non-occluded one.
  Scene scene;
  ASSERT_TRUE(WriteFile(scene.request.ground_truth_path,
                        PfmFile(2, 2, {1, kInfinity, 0, 3})));
  ASSERT_TRUE(WriteFile(scene.request.non_occluded_ground_truth_path,
                        NpyMapFile({}, 2, 2, {1, 5, 2, 0})));
  scene.request.has_non_occluded_ground_truth = true;
  scene.request.has_ground_truth_invalid = true;
  // Without this mark pixel 2 would have a ground truth of 0 and an error of 1.5, and the
  // non-occluded average would be (0.25 + 1.5) / 2 = 0.875.
  scene.request.ground_truth_invalid = 0;
  SceneEvaluation evaluation;
  std::string message;
  ASSERT_EQ(SceneFailure::kNone,
            EvaluateScene(scene.request, &evaluation, &message))
      << message;
  // 255 where the second has a value, 128 where only the first has one.
  EXPECT_EQ(GrayImage({255, 255, 255, 128}), evaluation.mask);
  // The mark comes back as infinity, the value that stands for a missing pixel 1 in the file.
  EXPECT_EQ(kInfinity, evaluation.ground_truth.pixels[2]);
  // Non-occluded: pixel 0 (error 0.25); all: pixels 0 and 3 (error 3).
  EXPECT_EQ(0.25, ResultOf(evaluation.non_occluded).avgerr);
  // The mark does not apply to the reconstruction: its 0 at pixel 3 still counts as a value and
  // gives the error of 3.
  EXPECT_EQ((0.25 + 3) / 2, ResultOf(evaluation.all).avgerr);
}

TEST(EvaluateSceneTest, EachInputFailureHasItsKindAndMessage) {
  Scene scene;
  const std::string& directory = scene.scratch.path();
  const std::string wide = scene.scratch.File("wide.npy");
  ASSERT_TRUE(WriteFile(wide, NpyMapFile({}, 3, 2, std::vector<float>(6, 1))));
  const std::string photo = scene.scratch.File("photo.png");
  // The length is passed because the bytes contain a zero, where a plain C string would end after
  // 4 of the 10. The name says .png, so the expected messages depend on the content being looked
  // at.
  ASSERT_TRUE(WriteFile(photo, std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10)));
  const std::string tall_mask = scene.scratch.File("tall.png");
  ASSERT_TRUE(WriteGrayPng(tall_mask, 2, 3, std::vector<uint8_t>(6, 255)));
  const std::string flow = scene.scratch.File("flow.pfm");
  // 2 × 2 pixels × 3 channels × 4 bytes make 48, so the file is complete and only its channel
  // count is wrong.
  ASSERT_TRUE(WriteFile(flow, "PF\n2 2\n-1\n" + std::string(48, '\0')));
  const char kJpeg[] =
      " (Error: Found a JPEG file; a map is read from a one-channel PFM file "
      "(Pf), a 16-bit gray PNG or a NumPy .npy file.)";
  struct Case {
    const char* name;
    std::string reconstruction;
    std::string ground_truth;
    std::string mask;
    std::string non_occluded;  // replaces the mask when not empty
    SceneFailure failure;
    std::string message;
  };
  const SceneRequest& r = scene.request;
  // The file at r.mask_path is not written in this test, so the first three cases also show that a
  // bad reconstruction, a bad ground truth and a size mismatch between them are reported ahead of
  // a missing mask. The non-occluded ground truth shares kMask and kMaskSize with the mask; only
  // the message tells them apart.
  const Case kCases[] = {
      {"missing reconstruction", directory + "/none", r.ground_truth_path,
       r.mask_path, "", SceneFailure::kReconstruction,
       "Cannot open or parse the reconstruction file: " + directory +
           "/none (Error: File cannot be opened.)"},
      {"3-channel PFM as ground truth", r.reconstruction_path, flow,
       r.mask_path, "", SceneFailure::kGroundTruth,
       "Cannot open or parse the ground truth PFM file: " + flow +
           " (Error: Found a 3-channel PFM file (PF), such as optical flow; a "
           "one-channel Pf map is needed.)"},
      {"maps of two sizes", wide, r.ground_truth_path, r.mask_path, "",
       SceneFailure::kSizes,
       "Reconstruction image size (3x2) does not fit the ground truth image "
       "size (2x2)."},
      {"mask of another size", r.reconstruction_path, r.ground_truth_path,
       tall_mask, "", SceneFailure::kMaskSize,
       "Non-occluded mask size (2x3) does not fit the ground truth image "
       "size (2x2)."},
      {"a JPEG as mask", r.reconstruction_path, r.ground_truth_path, photo, "",
       SceneFailure::kMask,
       "Cannot open or parse the non-occluded mask file: " + photo +
           " (Error: Found a JPEG file; the mask must be a PNG file.)"},
      {"missing mask", r.reconstruction_path, r.ground_truth_path,
       directory + "/none.png", "", SceneFailure::kMask,
       "Cannot open or parse the non-occluded mask file: " + directory +
           "/none.png"},
      {"a JPEG as non-occluded ground truth", r.reconstruction_path,
       r.ground_truth_path, "", photo, SceneFailure::kMask,
       "Cannot open or parse the non-occluded ground truth file: " + photo +
           kJpeg},
      {"non-occluded ground truth of another size", r.reconstruction_path,
       r.ground_truth_path, "", wide, SceneFailure::kMaskSize,
       "Non-occluded ground truth size (3x2) does not fit the ground truth "
       "image size (2x2)."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SceneRequest request = scene.request;
    request.reconstruction_path = c.reconstruction;
    request.ground_truth_path = c.ground_truth;
    request.mask_path = c.mask;
    // An empty string leaves the mask in use. In the last two cases the flag is on and the empty
    // mask path does no harm.
    request.has_non_occluded_ground_truth = !c.non_occluded.empty();
    request.non_occluded_ground_truth_path = c.non_occluded;
    SceneEvaluation evaluation;
    std::string message;
    EXPECT_EQ(c.failure, EvaluateScene(request, &evaluation, &message));
    EXPECT_EQ(c.message, message);
  }
}

TEST(EvaluateSceneTest, PfmOnlyKeepsTheSingleToolsMessages) {
  Scene scene;
  ASSERT_TRUE(WriteGrayPng(scene.request.mask_path, 2, 2, {255, 255, 255, 0}));
  // The .npy reconstruction that the other tests read is now refused, and the message says
  // "reconstruction PFM file" where kEveryFormat gives "reconstruction file".
  scene.request.inputs = SceneInputs::kPfmOnly;
  SceneEvaluation evaluation;
  std::string message;
  EXPECT_EQ(SceneFailure::kReconstruction,
            EvaluateScene(scene.request, &evaluation, &message));
  EXPECT_EQ("Cannot open or parse the reconstruction PFM file: " +
                scene.request.reconstruction_path +
                " (Error: Format code is not Pf.)",
            message);
}

}  // namespace
