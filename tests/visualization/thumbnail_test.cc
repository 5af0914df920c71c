#include "visualization/thumbnail.h"

#include <gtest/gtest.h>

#include "visualization/bad_pixel_images.h"

namespace {

TEST(ThumbnailFactorTest, KeepsThumbnailsAtMost640Wide) {
  struct Case {
    int32_t width;
    int32_t factor;
    int32_t thumbnail_width;
  };
  const Case kCases[] = {{1, 1, 1},       {640, 1, 640},  {641, 2, 321},
                         {1280, 2, 640},  {1281, 3, 427}, {3000, 5, 600},
                         {6000, 10, 600}, {6401, 11, 582}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(c.factor, ThumbnailFactor(c.width));
    EXPECT_EQ(c.thumbnail_width, ThumbnailSide(c.width, c.factor));
    EXPECT_LE(ThumbnailSide(c.width, c.factor), kThumbnailMaxWidth);
  }
}

TEST(ThumbnailFileNameTest, GoesBesideTheImage) {
  EXPECT_EQ("bad_1_0.thumb.png", ThumbnailFileName("bad_1_0.png"));
  EXPECT_EQ("holes.thumb", ThumbnailFileName("holes"));
}

TEST(ShrinkByMeanColorTest, AveragesEachBoxAndTheSmallerEdgeBoxes) {
  // 3 × 3 pixels by 2: a full box of four, a right box of two, a bottom
  // box of two and a corner box of one.
  const RgbImage image = {
      0,  0, 0, 10, 1, 2,  100, 100, 100,  //
      20, 3, 4, 31, 4, 5,  50,  51,  52,   //
      7,  8, 9, 8,  9, 10, 255, 254, 253,  //
  };
  RgbImage thumbnail;
  ShrinkByMeanColor(image, 3, 3, 2, &thumbnail);
  // (0 + 10 + 20 + 31) / 4 = 15.25; (0+1+3+4)/4 = 2; (0+2+4+5)/4 = 2.75.
  // (100 + 50) / 2 = 75; (100 + 51) / 2 = 75.5 rounds up; 76.
  // (7 + 8) / 2 = 7.5 rounds up; (8 + 9) / 2 = 8.5; (9 + 10) / 2 = 9.5.
  EXPECT_EQ((RgbImage{15, 2, 3, 75, 76, 76, 8, 9, 10, 255, 254, 253}),
            thumbnail);
}

TEST(ShrinkByWorstLabelTest, TakesTheWorstLabelOfEachBox) {
  const uint8_t kWorstFirst[4][3] = {
      {0, 0, 0}, {128, 128, 128}, {255, 255, 255}, {0, 0, 255}};
  const LabelPalette palette = {kWorstFirst, 4};
  const uint8_t kWhite[3] = {255, 255, 255}, kGrey[3] = {128, 128, 128},
                kBlack[3] = {0, 0, 0}, kBlue[3] = {0, 0, 255},
                kOther[3] = {1, 2, 3};
  struct Case {
    const char* name;
    std::vector<const uint8_t*> box;  // 2 × 2, row by row
    const uint8_t* expected;
  };
  const Case kCases[] = {
      // A mean would make grey out of white and black.
      {"white and black", {kWhite, kBlack, kBlack, kWhite}, kBlack},
      {"white and grey", {kWhite, kWhite, kGrey, kWhite}, kGrey},
      {"black above grey", {kGrey, kBlack, kGrey, kGrey}, kBlack},
      {"good above no ground truth", {kBlue, kBlue, kBlue, kWhite}, kWhite},
      {"only no ground truth", {kBlue, kBlue, kBlue, kBlue}, kBlue},
      {"an unlisted colour alone", {kOther, kOther, kOther, kOther}, kOther},
      {"an unlisted colour below all", {kOther, kBlue, kOther, kOther}, kBlue},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RgbImage image;
    for (const uint8_t* color : c.box)
      image.insert(image.end(), color, color + 3);
    RgbImage thumbnail;
    ShrinkByWorstLabel(image, 2, 2, 2, palette, &thumbnail);
    EXPECT_EQ(RgbImage(c.expected, c.expected + 3), thumbnail);
  }
}

TEST(ShrinkByWorstLabelTest, KeepsBoxesApart) {
  // 4 × 1 by 3: a box of three, then the edge box of one.
  const RgbImage image = {0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 255};
  const LabelPalette palette = {kLabelColors, kLabelCount};
  RgbImage thumbnail;
  ShrinkByWorstLabel(image, 4, 1, 3, palette, &thumbnail);
  // kLabelColors in label order: white first, so white counts as worst.
  EXPECT_EQ((RgbImage{255, 255, 255, 0, 0, 255}), thumbnail);
}

}  // namespace
