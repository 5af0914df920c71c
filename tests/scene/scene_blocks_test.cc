// The batch tool's further blocks and enlarged reconstructions, on scenes
// small enough that every expected number is worked out by hand below.

#include "scene/scene_blocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "util/file_util.h"
#include "util/image_util.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr float H = std::numeric_limits<float>::infinity();  // a hole
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// A scene of the batch tool's formats in a scratch folder; each test writes
// its maps and mask.
struct Scene {
  ScratchDirectory scratch;
  SceneRequest request;

  Scene() {
    request.reconstruction_path = scratch.File("reconstruction.pfm");
    request.ground_truth_path = scratch.File("ground_truth.pfm");
    request.mask_path = scratch.File("mask.png");
    request.inputs = SceneInputs::kEveryFormat;
  }

  void Write(int32_t reconstruction_width,
             const std::vector<float>& reconstruction, int32_t width,
             const std::vector<float>& ground_truth,
             const std::vector<uint8_t>& mask) {
    const int32_t height = static_cast<int32_t>(ground_truth.size()) / width;
    EXPECT_TRUE(WriteFile(request.reconstruction_path,
                          PfmFile(reconstruction_width,
                                  static_cast<int32_t>(reconstruction.size()) /
                                      reconstruction_width,
                                  reconstruction)));
    EXPECT_TRUE(WriteFile(request.ground_truth_path,
                          PfmFile(width, height, ground_truth)));
    EXPECT_TRUE(WriteGrayPng(request.mask_path, width, height, mask));
  }

  void AddRegion(const std::string& name, uint32_t width, uint32_t height,
                 const std::vector<uint8_t>& mask) {
    const std::string path = scratch.File(name + ".png");
    EXPECT_TRUE(WriteGrayPng(path, width, height, mask));
    request.regions.push_back({name, path});
  }
};

// A metrics run keeps its errors in the reconstruction's memory; with a
// visualization directory (which EvaluateSceneInputs neither creates nor
// writes into) the enlarged map stays there to be looked at.
void KeepReconstruction(Scene* scene) {
  scene->request.images.has_directory = true;
  scene->request.images.directory = scene->scratch.File("images");
}

SceneEvaluation Evaluate(const SceneRequest& request) {
  SceneEvaluation evaluation;
  std::string message;
  EXPECT_EQ(SceneFailure::kNone,
            EvaluateSceneInputs(request, &evaluation, &message))
      << message;
  return evaluation;
}

// The block of `evaluation` named "group.id" (or "id"), found through
// SceneBlockNames so that a block in the wrong place shows.
MetricValues Block(const SceneRequest& request,
                   const SceneEvaluation& evaluation, const std::string& name) {
  const std::vector<SceneBlockName> names = SceneBlockNames(request);
  EXPECT_EQ(names.size(), evaluation.blocks.size());
  for (size_t b = 0; b < names.size() && b < evaluation.blocks.size(); ++b) {
    if (BlockDisplayName(names[b]) == name) return evaluation.blocks[b];
  }
  ADD_FAILURE() << "no block " << name;
  return {};
}

// The eleven values as the evaluation computes the RMS: the mean square
// in double, narrowed to float, its root taken in float.
double Rms(double sum_of_squares, double covered) {
  return std::sqrt(static_cast<float>(sum_of_squares / covered));
}

// Nothing evaluated, or nothing covered: every pixel counts as bad and
// every error as infinite.
const MetricValues kNoPixel = {1,    1,    1,    1,    1,   kInf,
                               kInf, kInf, kInf, kInf, kInf};

TEST(ScaledReconstructionSceneTest, HalfSizeIsEnlargedAndScoredAtFullSize) {
  Scene scene;
  // Ground truth 8 × 6, every value 6; the top two rows are occluded.
  std::vector<uint8_t> mask(48, 255);
  std::fill(mask.begin(), mask.begin() + 16, 128);
  scene.Write(4,
              {3, 2.5f, 4.25f, H,  //
               3, 3, 3, 3,         //
               -4, 3.5f, 3, 3.25f},
              8, std::vector<float>(48, 6), mask);
  scene.request.scales_reconstruction = true;
  KeepReconstruction(&scene);
  const SceneEvaluation evaluation = Evaluate(scene.request);
  EXPECT_EQ(2, evaluation.scale);
  // Each value doubled into a 2 × 2 block. 8.5 is beyond the bound of the
  // enlarged width, 8; -8 is on it, and counts.
  EXPECT_EQ(8, evaluation.reconstruction.width);
  EXPECT_EQ(6, evaluation.reconstruction.height);
  EXPECT_EQ(std::vector<float>({6,  6,  5, 5, 8.5f, 8.5f, H,    H,     //
                                6,  6,  5, 5, 8.5f, 8.5f, H,    H,     //
                                6,  6,  6, 6, 6,    6,    6,    6,     //
                                6,  6,  6, 6, 6,    6,    6,    6,     //
                                -8, -8, 7, 7, 6,    6,    6.5f, 6.5f,  //
                                -8, -8, 7, 7, 6,    6,    6.5f, 6.5f}),
            evaluation.reconstruction.pixels);
  // All: 40 of 48 covered. Errors: 24 × 0, 4 × 0.5, 8 × 1, 4 × 14; the
  // squares add up to 4 × 0.25 + 8 × 1 + 4 × 196 = 793. Ranks 20, 36, 38
  // and 39 of the 40 ascending errors.
  EXPECT_EQ(MetricValues({40.0 / 48, 12.0 / 40, 4.0 / 40, 4.0 / 40, 4.0 / 40,
                          66.0 / 40, Rms(793, 40), 0, 14, 14, 14}),
            evaluation.all);
  // Non-occluded: the 32 pixels of the lower four rows, all covered: 20 ×
  // 0, 4 × 0.5, 4 × 1, 4 × 14; squares 1 + 4 + 784 = 789; ranks 16, 28, 30
  // and 31.
  EXPECT_EQ(MetricValues({1, 8.0 / 32, 4.0 / 32, 4.0 / 32, 4.0 / 32, 62.0 / 32,
                          Rms(789, 32), 0, 14, 14, 14}),
            evaluation.non_occluded);
}

TEST(ScaledReconstructionSceneTest, QuarterSizeIsEnlargedFourfold) {
  Scene scene;
  // Ground truth 16 × 4, every value 6, all non-occluded.
  scene.Write(4, {1.5f, 1.75f, 4, 4.25f}, 16, std::vector<float>(64, 6),
              std::vector<uint8_t>(64, 255));
  scene.request.scales_reconstruction = true;
  KeepReconstruction(&scene);
  const SceneEvaluation evaluation = Evaluate(scene.request);
  EXPECT_EQ(4, evaluation.scale);
  // Each value times 4 in a 4 × 4 block: 6, 7, 16 (on the bound of 16,
  // covered) and 17 (beyond it).
  const std::vector<float> row = {6,  6,  6,  6,  7,  7,  7,  7,
                                  16, 16, 16, 16, 17, 17, 17, 17};
  std::vector<float> expected;
  for (int y = 0; y < 4; ++y)
    expected.insert(expected.end(), row.begin(), row.end());
  EXPECT_EQ(expected, evaluation.reconstruction.pixels);
  // 48 of 64 covered: 16 × 0, 16 × 1, 16 × 10; squares 16 + 1600; ranks
  // 24, 43, 45 and 47.
  EXPECT_EQ(MetricValues({48.0 / 64, 32.0 / 48, 16.0 / 48, 16.0 / 48, 16.0 / 48,
                          176.0 / 48, Rms(1616, 48), 1, 10, 10, 10}),
            evaluation.all);
  EXPECT_EQ(evaluation.all, evaluation.non_occluded);
}

TEST(ScaledReconstructionSceneTest, RefusesEveryOtherSizeNamingBoth) {
  struct Case {
    const char* name;
    int32_t width;
    int32_t height;
    bool scales;
  };
  const Case kCases[] = {
      {"half without the option", 4, 3, false},
      {"half the width only", 4, 6, true},
      {"half the height only", 8, 3, true},
      {"a quarter of the width, half the height", 2, 3, true},
      {"a quarter of the width, the whole height", 2, 6, true},
      {"a third", 3, 2, true},
      {"twice the size", 16, 12, true},
      {"one column short", 7, 6, true},
      {"half, one column short", 3, 3, true},
      {"half, one row too many", 4, 4, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    scene.Write(c.width, std::vector<float>(c.width * c.height, 1), 8,
                std::vector<float>(48, 2), std::vector<uint8_t>(48, 255));
    scene.request.scales_reconstruction = c.scales;
    SceneEvaluation evaluation;
    std::string message;
    EXPECT_EQ(SceneFailure::kSizes,
              EvaluateSceneInputs(scene.request, &evaluation, &message));
    // The half of 8 × 6 is exact; its quarter is 2 by 6 / 4 = 1.5 rounded
    // down or up.
    EXPECT_EQ("Reconstruction image size (" + std::to_string(c.width) + "x" +
                  std::to_string(c.height) +
                  ") does not fit the ground truth image size (8x6)" +
                  (c.scales ? ", nor its half (4x3) or its quarter (2 by 1 "
                              "or 2)."
                            : "."),
              message);
  }
}

TEST(ScaledReconstructionSceneTest, FullSizeIsScoredAsRead) {
  Scene scene;
  const std::vector<float> reconstruction = {1, 2.5f, H, 3};
  scene.Write(2, reconstruction, 2, {1, 2, 3, 3.5f}, {255, 255, 255, 128});
  scene.request.scales_reconstruction = true;
  KeepReconstruction(&scene);
  const SceneEvaluation scaled = Evaluate(scene.request);
  EXPECT_EQ(1, scaled.scale);
  EXPECT_EQ(reconstruction, scaled.reconstruction.pixels);
  scene.request.scales_reconstruction = false;
  const SceneEvaluation plain = Evaluate(scene.request);
  EXPECT_EQ(plain.all, scaled.all);
  EXPECT_EQ(plain.non_occluded, scaled.non_occluded);
}

TEST(GroundTruthInvalidSceneTest, TheMarkIsNoValueAsInfinityIs) {
  // A 4 × 3 scene with every further block; the ground truth marks its
  // missing values with `mark`, which the option must make exactly the
  // scene whose ground truth holds infinity there. A 0 where the mark is
  // -1 stays a true disparity of 0.
  struct Case {
    const char* name;
    float mark;
    std::vector<float> truth;
  };
  const Case kCases[] = {
      {"0, and -0 with it", 0, {0, 1, 2, 3, -0.0f, 2, 0, 1, 3, 0, 2, 2}},
      {"-1", -1, {-1, 1, 0, 3, 2, -1, 0, 1, 3, 0, 2, -1}},
      {"a fraction", 2.5f, {2.5f, 1, 2, 3, 2, 2.5f, 0, 1, 3, 0, 2, 2}},
  };
  const std::vector<float> reconstruction = {0.5f, 1, 3, H,  2, 2.5f,
                                             0,    4, 3, -1, 1, 2.25f};
  const std::vector<uint8_t> mask = {255, 255, 128, 255, 0,   255,
                                     255, 128, 255, 255, 255, 128};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<float> holes = c.truth;
    for (float& value : holes) {
      if (value == c.mark) value = H;
    }
    SceneEvaluation marked;
    SceneEvaluation infinite;
    for (SceneEvaluation* evaluation : {&marked, &infinite}) {
      Scene scene;
      const bool is_marked = evaluation == &marked;
      scene.Write(4, reconstruction, 4, is_marked ? c.truth : holes, mask);
      scene.AddRegion("left", 4, 3,
                      {255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0});
      scene.request.disparity_bins = {1.5f};
      scene.request.fills_holes = true;
      scene.request.has_ground_truth_invalid = is_marked;
      scene.request.ground_truth_invalid = c.mark;
      KeepReconstruction(&scene);
      *evaluation = Evaluate(scene.request);
    }
    EXPECT_EQ(infinite.blocks, marked.blocks);
    EXPECT_EQ(std::vector<float>(infinite.ground_truth.pixels.begin(),
                                 infinite.ground_truth.pixels.end()),
              std::vector<float>(marked.ground_truth.pixels.begin(),
                                 marked.ground_truth.pixels.end()));
    EXPECT_EQ(infinite.mask, marked.mask);
  }
}

TEST(GroundTruthInvalidSceneTest, ZeroScoredAsATrueDisparityAndAsNone) {
  // 2 × 2, all non-occluded: the truth 0 at pixel 3 has no value in the
  // loader's convention. Scored as 0, the estimate 1.5 there is an error
  // of 1.5 (bad at 1); as no value, the pixel is left out.
  Scene scene;
  scene.Write(2, {1, 2, 1.5f, 1.5f}, 2, {1, 2.25f, 2, 0}, {255, 255, 255, 255});
  const SceneEvaluation as_zero = Evaluate(scene.request);
  scene.request.has_ground_truth_invalid = true;
  scene.request.ground_truth_invalid = 0;
  const SceneEvaluation as_none = Evaluate(scene.request);
  // Errors 0, 0.25, 0.5, 1.5: bad_0_5 1/4, bad_1_0 1/4, mean 2.25/4.
  EXPECT_EQ(MetricValues({1, 0.25, 0.25, 0, 0, 2.25 / 4,
                          Rms(0.0625 + 0.25 + 2.25, 4), 0.5, 1.5, 1.5, 1.5}),
            as_zero.all);
  // Errors 0, 0.25, 0.5: no pixel bad, mean 0.75/3.
  EXPECT_EQ(MetricValues({1, 0, 0, 0, 0, 0.25, Rms(0.0625 + 0.25, 3), 0.25, 0.5,
                          0.5, 0.5}),
            as_none.all);
}

// A 5 × 6 reconstruction with holes at both ends of a row, between covered
// pixels and beyond the bound of ±5, and four rows without any covered
// pixel. The ground truth is 2 everywhere but at the bottom left, which has
// none; the upper three rows are non-occluded.
struct HoleScene : Scene {
  HoleScene() {
    std::vector<float> truth(30, 2);
    truth[25] = H;
    std::vector<uint8_t> mask(30, 128);
    std::fill(mask.begin(), mask.begin() + 15, 255);
    mask[25] = 0;
    Write(5, {H, 3,    H, H,  1,   //
              H, kNan, H, H,  -H,  //
              H, H,    H, H,  H,   //
              H, H,    H, H,  H,   //
              2, kNan, 9, 4,  H,   //
              H, H,    H, -6, kNan},
          5, truth, mask);
  }
};

TEST(FillHolesSceneTest, FilledBlocksScoreTheFilledMap) {
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    HoleScene scene;
    scene.request.fills_holes = true;
    scene.request.threads = threads;
    const SceneEvaluation evaluation = Evaluate(scene.request);
    // Filled, row by row:
    //   3 3 1 1 1   a run at the start takes 3, the one between 3 and 1
    //               the smaller, 1
    //   3 3 1 1 1   nearest row 0 (row 4 is three rows away)
    //   2 2 1 1 1   rows 0 and 4 both two away: the smaller of each column
    //   2 2 2 4 4   nearest row 4
    //   2 2 2 4 4   between 2 and 4 the smaller, 2; the end takes 4
    //   2 2 2 4 4   nearest row 4
    // Errors against 2 over the 29 pixels with ground truth: 10 × 0,
    // 13 × 1, 6 × 2; squares 13 + 24 = 37; ranks 14, 26, 27 and 28.
    EXPECT_EQ(MetricValues({1, 19.0 / 29, 6.0 / 29, 0, 0, 25.0 / 29,
                            Rms(37, 29), 1, 2, 2, 2}),
              Block(scene.request, evaluation, "filled.all"));
    // The upper three rows: 2 × 0, 13 × 1; ranks 7, 13, 14 and 14.
    EXPECT_EQ(MetricValues(
                  {1, 13.0 / 15, 0, 0, 0, 13.0 / 15, Rms(13, 15), 1, 1, 1, 1}),
              Block(scene.request, evaluation, "filled.non_occluded"));
    // As read, 4 of the 29 are covered: 3 and 1 in row 0 (errors 1, 1), 2
    // and 4 in row 4 (0, 2); ranks 2, 3, 3 and 3.
    EXPECT_EQ(MetricValues(
                  {4.0 / 29, 3.0 / 4, 1.0 / 4, 0, 0, 1, Rms(6, 4), 1, 2, 2, 2}),
              Block(scene.request, evaluation, "estimated.all"));
    EXPECT_EQ(MetricValues({2.0 / 15, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1}),
              Block(scene.request, evaluation, "estimated.non_occluded"));

    // The estimated group is the run without filling, to the bit.
    HoleScene plain_scene;
    plain_scene.request.threads = threads;
    const SceneEvaluation plain = Evaluate(plain_scene.request);
    EXPECT_EQ(plain.all, Block(scene.request, evaluation, "estimated.all"));
    EXPECT_EQ(plain.non_occluded,
              Block(scene.request, evaluation, "estimated.non_occluded"));
    EXPECT_EQ(plain.all, evaluation.all);
    EXPECT_EQ(plain.non_occluded, evaluation.non_occluded);
  }
}

TEST(FillHolesSceneTest, AMapWithoutCoveredPixelsStaysAsItIs) {
  Scene scene;
  scene.Write(3, {H, 7, kNan}, 3, {1, 2, 3}, {255, 255, 128});
  scene.request.fills_holes = true;
  const SceneEvaluation evaluation = Evaluate(scene.request);
  // 7 is beyond ±3: nothing is covered, filled or not.
  const MetricValues none_covered = {0,    1,    1,    1,    1,   kInf,
                                     kInf, kInf, kInf, kInf, kInf};
  for (const char* name : {"filled.non_occluded", "filled.all",
                           "estimated.non_occluded", "estimated.all"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(none_covered, Block(scene.request, evaluation, name));
  }
}

// A 4 × 2 scene and three regions. Ground truth, reconstruction and
// absolute errors ("-" uncovered, "." no ground truth):
//   1   2   3   .      1.5  2    H  0       0.5  0  -  .
//   0.5 1   1.5 2      0.5  3 1.75 -2       0    2  0.25  4
// The mask marks the first three pixels of the top row and the second of
// the bottom row non-occluded.
struct RegionScene : Scene {
  RegionScene() {
    Write(4, {1.5f, 2, H, 0, 0.5f, 3, 1.75f, -2}, 4,
          {1, 2, 3, H, 0.5f, 1, 1.5f, 2},
          {255, 255, 255, 0, 128, 255, 128, 128});
    AddRegion("nothing", 4, 2, std::vector<uint8_t>(8, 0));
    AddRegion("everything", 4, 2, std::vector<uint8_t>(8, 255));
    // Only 255 marks a region's pixel; 254 does not.
    AddRegion("checks", 4, 2, {255, 254, 255, 254, 254, 255, 254, 255});
  }
};

TEST(RegionSceneTest, EachRegionRestrictsBothBlocks) {
  RegionScene scene;
  const SceneEvaluation evaluation = Evaluate(scene.request);
  const SceneRequest& r = scene.request;
  EXPECT_EQ(kNoPixel, Block(r, evaluation, "nothing"));
  EXPECT_EQ(kNoPixel, Block(r, evaluation, "nothing_non_occluded"));
  EXPECT_EQ(evaluation.all, Block(r, evaluation, "everything"));
  EXPECT_EQ(evaluation.non_occluded,
            Block(r, evaluation, "everything_non_occluded"));
  // The checks hold (0,0), (2,0), (1,1) and (3,1): errors 0.5, -, 2, 4;
  // squares 0.25 + 4 + 16; ranks 1, 2, 2 and 2 of 3.
  EXPECT_EQ(MetricValues({3.0 / 4, 2.0 / 3, 2.0 / 3, 1.0 / 3, 0, 6.5 / 3,
                          Rms(20.25, 3), 2, 4, 4, 4}),
            Block(r, evaluation, "checks"));
  // Of those, (3,1) is occluded: errors 0.5, -, 2; ranks 1 of 2.
  EXPECT_EQ(MetricValues({2.0 / 3, 1.0 / 2, 1.0 / 2, 0, 0, 2.5 / 2,
                          Rms(4.25, 2), 2, 2, 2, 2}),
            Block(r, evaluation, "checks_non_occluded"));
  // The two blocks of the scene are those without regions.
  RegionScene plain;
  plain.request.regions.clear();
  const SceneEvaluation without = Evaluate(plain.request);
  EXPECT_EQ(without.all, Block(r, evaluation, "all"));
  EXPECT_EQ(without.non_occluded, Block(r, evaluation, "non_occluded"));
}

TEST(RegionSceneTest, AMissingOrMisfitMaskFailsTheScene) {
  RegionScene scene;
  const std::string tall = scene.scratch.File("tall.png");
  ASSERT_TRUE(WriteGrayPng(tall, 4, 3, std::vector<uint8_t>(12, 255)));
  struct Case {
    const char* name;
    std::string path;
    std::string message;
  };
  const Case kCases[] = {
      {"missing", scene.scratch.File("none.png"),
       "Cannot open or parse the region checks mask file: " +
           scene.scratch.File("none.png")},
      {"another size", tall,
       "Region checks mask size (4x3) does not fit the ground truth image "
       "size (4x2)."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SceneRequest request = scene.request;
    request.regions[2].path = c.path;
    SceneEvaluation evaluation;
    std::string message;
    EXPECT_EQ(SceneFailure::kRegion,
              EvaluateSceneInputs(request, &evaluation, &message));
    EXPECT_EQ(c.message, message);
  }
}

TEST(DisparityBinsSceneTest, EachRangeHoldsItsLowerBoundAndNotItsUpper) {
  Scene scene;
  // A row of 48 pixels, wide enough for disparities of 47; only the first
  // six have ground truth: 9.5, 10, 39.5, 40, 45 and 20.
  std::vector<float> truth(48, H);
  std::vector<float> reconstruction(48, H);
  const float kTruth[] = {9.5f, 10, 39.5f, 40, 45, 20};
  const float kEstimate[] = {10.5f, 10.25f, 41.5f, 40.5f, 47, H};
  for (int x = 0; x < 6; ++x) {
    truth[x] = kTruth[x];
    reconstruction[x] = kEstimate[x];
  }
  scene.Write(48, reconstruction, 48, truth, std::vector<uint8_t>(48, 255));
  scene.request.disparity_bins = {10, 40};
  const SceneEvaluation evaluation = Evaluate(scene.request);
  const SceneRequest& r = scene.request;
  // Below 10: 9.5 alone, error 1.
  EXPECT_EQ(MetricValues({1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1}),
            Block(r, evaluation, "disparity_below_10"));
  // 10 to 40: 10 (error 0.25), 39.5 (2) and 20 (uncovered); squares
  // 0.0625 + 4; rank 1 of 2.
  EXPECT_EQ(MetricValues({2.0 / 3, 1.0 / 2, 1.0 / 2, 0, 0, 2.25 / 2,
                          Rms(4.0625, 2), 2, 2, 2, 2}),
            Block(r, evaluation, "disparity_10_to_40"));
  // From 40: 40 (0.5, not above 0.5) and 45 (2).
  EXPECT_EQ(MetricValues(
                {1, 1.0 / 2, 1.0 / 2, 0, 0, 2.5 / 2, Rms(4.25, 2), 2, 2, 2, 2}),
            Block(r, evaluation, "disparity_from_40"));
}

TEST(SceneBlockNamesTest, RegionsThenBinsInEachGroupFilledFirst) {
  SceneRequest request;
  request.regions = {{"sky", "sky.png"}, {"road", "road.png"}};
  request.disparity_bins = {2.5f, 40};
  request.fills_holes = true;
  std::vector<std::string> names;
  std::vector<std::string> headings;
  for (const SceneBlockName& name : SceneBlockNames(request)) {
    names.push_back(BlockDisplayName(name));
    headings.push_back(name.heading);
  }
  std::vector<std::string> expected_names;
  std::vector<std::string> expected_headings;
  for (const std::string group : {"filled", "estimated"}) {
    for (const char* id : {"non_occluded", "all", "sky", "sky_non_occluded",
                           "road", "road_non_occluded", "disparity_below_2_5",
                           "disparity_2_5_to_40", "disparity_from_40"}) {
      expected_names.push_back(group + "." + id);
    }
    for (const char* heading :
         {"Non-occluded", "All", "Region sky", "Region sky, non-occluded",
          "Region road", "Region road, non-occluded",
          "True disparity below 2.5", "True disparity 2.5 to 40",
          "True disparity 40 and more"}) {
      expected_headings.push_back(heading + (", " + group));
    }
  }
  EXPECT_EQ(expected_names, names);
  EXPECT_EQ(expected_headings, headings);
}

}  // namespace
