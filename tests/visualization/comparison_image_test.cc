/*
 * Checks that DrawComparisonImage gives each pixel the kComparisonColors entry for its pair of
 * labels from two methods.
 */
#include "visualization/comparison_image.h"

#include <gtest/gtest.h>

namespace {

TEST(DrawComparisonImageTest, ShowsWhichMethodIsBadWhere) {
  const std::vector<PixelLabel> first = {kGood, kBadOccluded, kBadNonOccluded,
                                         kGood, kBadOccluded, kExcluded};
  const std::vector<PixelLabel> second = {
      kGood, kGood, kBadOccluded, kBadNonOccluded, kBadNonOccluded, kExcluded};
  // Occluded or not makes no difference: pixel 2 pairs kBadNonOccluded with kBadOccluded, pixel 4
  // the reverse, and both are kBothBad.
  const ComparisonClass kExpected[] = {kBothGood, kOnlyFirstBad,
                                       kBothBad,  kOnlySecondBad,
                                       kBothBad,  kNeitherEvaluated};
  RgbImage image;
  DrawComparisonImage(first, second, &image);
  ASSERT_EQ(3 * first.size(), image.size());
  for (size_t i = 0; i < first.size(); ++i) {
    SCOPED_TRACE(i);
    const uint8_t* color = kComparisonColors[kExpected[i]];
    EXPECT_EQ(RgbImage(color, color + 3),
              RgbImage(image.begin() + 3 * i, image.begin() + 3 * i + 3));
  }
}

}  // namespace
