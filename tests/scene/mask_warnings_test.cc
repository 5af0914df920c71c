/*
 * Checks how a mask is classified by the values it holds, and the exact text of the warnings built
 * from that class. FindMaskMarks gives a MaskMarks value; MaskWarning and RegionMaskWarning turn
 * such a value into a message. The two steps are tested apart, so the message tests need no mask.
 */
#include "scene/mask_warnings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A single 255 decides the class, even beside 0 and 1. Without it, a mask needs a 1 and nothing
// above 1 to count as a boolean export: {0, 1} does, {0, 1, 2} does not.
TEST(FindMaskMarksTest, TellsABooleanExportFromAMaskWithout255) {
  struct Case {
    const char* name;
    GrayImage mask;
    MaskMarks expected;
  };
  const Case kCases[] = {
      {"a pixel of 255", {0, 1, 255}, MaskMarks::kSomePixel},
      {"only 255", {255}, MaskMarks::kSomePixel},
      {"0 and 1", {0, 1, 1, 0}, MaskMarks::kZeroAndOne},
      {"only 1", {1, 1}, MaskMarks::kZeroAndOne},
      // Nothing marked, but no value of 1 that looks like a mark either.
      {"only 0", {0, 0}, MaskMarks::kNoPixel},
      {"0, 1 and 2", {0, 1, 2}, MaskMarks::kNoPixel},
      {"Middlebury's 128 and 0", {128, 0}, MaskMarks::kNoPixel},
      {"254", {254}, MaskMarks::kNoPixel},
      {"no pixel", {}, MaskMarks::kNoPixel},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, FindMaskMarks(c.mask));
  }
}

TEST(MaskWarningTest, NamesTheFileAndTheHint) {
  EXPECT_EQ("", MaskWarning(MaskMarks::kSomePixel, "m.png"));
  EXPECT_EQ("the mask marks no pixel non-occluded (255): m.png",
            MaskWarning(MaskMarks::kNoPixel, "m.png"));
  // The hint about 0 and 1 comes last, after the file name where there is one.
  EXPECT_EQ(
      "the mask marks no pixel non-occluded (255): m.png (it holds only the "
      "values 0 and 1; 255 marks a pixel)",
      MaskWarning(MaskMarks::kZeroAndOne, "m.png"));
  EXPECT_EQ(
      "the mask marks no pixel non-occluded (255) (it holds only the values "
      "0 and 1; 255 marks a pixel)",
      MaskWarning(MaskMarks::kZeroAndOne, ""));
  EXPECT_EQ("", RegionMaskWarning(MaskMarks::kSomePixel, "sky", "s.png"));
  EXPECT_EQ("the region sky mask marks no pixel (255): s.png",
            RegionMaskWarning(MaskMarks::kNoPixel, "sky", "s.png"));
  EXPECT_EQ(
      "the region sky mask marks no pixel (255) (it holds only the values 0 "
      "and 1; 255 marks a pixel)",
      RegionMaskWarning(MaskMarks::kZeroAndOne, "sky", ""));
}

}  // namespace
