#ifndef VISUALIZATION_COMPARISON_IMAGE_H_
#define VISUALIZATION_COMPARISON_IMAGE_H_

#include <cstdint>
#include <vector>

#include "evaluation/evaluation_types.h"
#include "io/image_types.h"

// The file of the comparison, in the folder of its scene.
constexpr char kComparisonFileName[] = "comparison.png";

// The index in `thresholds` of the one the comparison is drawn at: 2, that
// of the ranking's default key bad_2_0, when it is one of them, else the
// middle one (the upper of the two middle ones).
int ComparisonThreshold(const std::vector<float>& thresholds);

// The classes of the image that sets two methods' bad pixels of one
// threshold against each other, in the order of kComparisonColors: worst
// first, for the thumbnails.
enum ComparisonClass : int {
  kBothBad = 0,
  kOnlyFirstBad = 1,
  kOnlySecondBad = 2,
  kBothGood = 3,  // good or not covered in both
  kNeitherEvaluated = 4,
};
constexpr int kComparisonClassCount = 5;

constexpr uint8_t kComparisonColors[kComparisonClassCount][3] = {
    {0, 0, 0},        // kBothBad: black
    {230, 80, 0},     // kOnlyFirstBad: orange-red
    {0, 150, 200},    // kOnlySecondBad: teal
    {255, 255, 255},  // kBothGood: white
    {200, 200, 200},  // kNeitherEvaluated: grey
};

// Draws, three bytes per pixel, into `image` (resized), where the first,
// the second, both or neither of two label maps of one threshold (of the
// same scene, one entry per pixel each) have a bad pixel, occluded or not.
void DrawComparisonImage(const std::vector<PixelLabel>& first,
                         const std::vector<PixelLabel>& second,
                         RgbImage* image);

#endif  // VISUALIZATION_COMPARISON_IMAGE_H_
