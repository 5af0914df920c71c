/*
 * Checks that PaintLabels writes one RGB triple per label, in order, replacing what the image
 * held.
 */
#include "visualization/bad_pixel_images.h"

#include <gtest/gtest.h>

namespace {

TEST(PaintLabelsTest, ColourOfEachLabel) {
  RgbImage image(12, 7);
  PaintLabels({kGood, kBadOccluded, kBadNonOccluded, kExcluded}, &image);
  EXPECT_EQ(
      (std::vector<uint8_t>{255, 255, 255, 128, 128, 128, 0, 0, 0, 0, 0, 255}),
      image);
}

}  // namespace
