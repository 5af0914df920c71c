/*
 * Checks the pooled means, which take a second read of every scene's files after RunScenes has
 * filled the outcomes and the histograms. The fixture writes two synthetic scenes and does the
 * first read in its constructor; a test may then remove a file or alter an outcome before Compute
 * starts the second read. An error lands in the messages of the scene at fault, and one such scene
 * leaves the run without pooled means.
 */
#include "batch/pooled_means.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/synthetic_scene.h"
#include "util/file_util.h"

namespace {

// Two generated scenes on disk, their entries and their first read.
struct TwoScenes {
  // The paths in `scenes` lie below this directory, so it has to live as long as the fixture.
  ScratchDirectory scratch;
  std::vector<BatchScene> scenes;
  BatchOptions options;
  std::vector<SceneOutcome> outcomes;
  PooledHistograms pooled;

  TwoScenes() {
    for (int i = 0; i < 2; ++i) {
      const std::string folder = scratch.File("s" + std::to_string(i));
      EXPECT_EQ(0, mkdir(folder.c_str(), 0700));
      EXPECT_TRUE(
          WriteSyntheticScene(MakeSyntheticScene(30 + i, 20, i + 1), folder));
      BatchScene scene;
      scene.name = "s" + std::to_string(i);
      scene.reconstruction_path = folder + "/reconstruction.pfm";
      scene.ground_truth_path = folder + "/ground_truth.pfm";
      scene.mask_path = folder + "/mask.png";
      scenes.push_back(scene);
    }
    // No true disparity is below 1: that block has no pixel anywhere.
    options.disparity_bins = {1};
    // Must come before Compute, which takes both results. The single bin edge 1 adds two blocks
    // after the fixed two: index 2 below 1 and index 3 from 1.
    EXPECT_TRUE(RunScenes(scenes, options, &outcomes, &pooled));
  }

  void Compute(std::vector<PooledMeans>* means) {
    ComputePooledMeans(scenes, options, pooled, &outcomes, means);
  }
};

TEST(ComputePooledMeansTest, ABlockWithoutAPixelAnywhereHasNoValues) {
  TwoScenes two;
  std::vector<PooledMeans> means;
  two.Compute(&means);
  EXPECT_TRUE(two.outcomes[0].messages.empty());
  EXPECT_TRUE(two.outcomes[1].messages.empty());
  ASSERT_EQ(1u, means.size());
  ASSERT_TRUE(means[0].has_means);
  // non_occluded, all, disparity_below_1, disparity_from_1.
  ASSERT_EQ(4u, means[0].blocks.size());
  EXPECT_EQ(MetricKeysOf(MetricOptions()).size(), means[0].blocks[1].size());
  EXPECT_TRUE(means[0].blocks[2].empty());
  EXPECT_EQ(0u, means[0].counts[2].pixels);
  // The range from 1 holds every pixel with ground truth: the all block.
  EXPECT_EQ(means[0].blocks[1], means[0].blocks[3]);
  EXPECT_EQ(two.outcomes[0].counts[1].pixels + two.outcomes[1].counts[1].pixels,
            means[0].counts[1].pixels);
}

TEST(ComputePooledMeansTest, ASecondReadThatFailsOrDiffersIsReported) {
  {
    SCOPED_TRACE("a file gone");
    TwoScenes two;
    // The constructor has already read this file once, so only the second read can fail.
    ASSERT_EQ(0, unlink(two.scenes[1].reconstruction_path.c_str()));
    std::vector<PooledMeans> means;
    two.Compute(&means);
    EXPECT_TRUE(two.outcomes[0].messages.empty());
    const std::vector<std::string>& messages = two.outcomes[1].messages;
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(
        "Cannot read the scene a second time for the pooled means: Cannot "
        "open or parse the reconstruction file: " +
            two.scenes[1].reconstruction_path +
            " (Error: File cannot be opened.)",
        messages[0]);
    // Scene 0 is intact, yet no means are given for a part of the scenes.
    EXPECT_FALSE(means[0].has_means);
  }
  {
    SCOPED_TRACE("numbers that differ");
    TwoScenes two;
    // As if the first read had seen other files.
    ++two.outcomes[0].counts[0].covered;
    std::vector<PooledMeans> means;
    // The files still give the old count, one less than the outcome now holds, so the mismatch is
    // charged to scene 0 alone.
    two.Compute(&means);
    EXPECT_EQ((std::vector<std::string>{
                  "The scene's files changed between its two reads for the "
                  "pooled means."}),
              two.outcomes[0].messages);
    EXPECT_TRUE(two.outcomes[1].messages.empty());
    EXPECT_FALSE(means[0].has_means);
  }
}

}  // namespace
