/*
 * Reduces two label maps to one colour per pixel, by whether each map has a bad pixel there, and
 * picks the threshold to compare at.
 */
#include "visualization/comparison_image.h"

#include <cstring>

namespace {

bool IsBad(PixelLabel label) {
  return label == kBadOccluded || label == kBadNonOccluded;
}

}  // namespace

void DrawComparisonImage(const std::vector<PixelLabel>& first,
                         const std::vector<PixelLabel>& second,
                         RgbImage* image) {
  image->resize(3 * first.size());
  uint8_t* out = image->data();
  for (size_t i = 0; i < first.size(); ++i) {
    const bool first_bad = IsBad(first[i]);
    const bool second_bad = IsBad(second[i]);
    ComparisonClass comparison = kBothGood;
    if (first_bad && second_bad) {
      comparison = kBothBad;
    } else if (first_bad) {
      comparison = kOnlyFirstBad;
    } else if (second_bad) {
      comparison = kOnlySecondBad;
    } else if (first[i] == kExcluded) {
      // Reached only when neither map is bad here; exclusion is read from the first map alone,
      // both being of one scene.
      comparison = kNeitherEvaluated;
    }
    std::memcpy(out + 3 * i, kComparisonColors[comparison], 3);
  }
}

int ComparisonThreshold(const std::vector<float>& thresholds) {
  for (size_t t = 0; t < thresholds.size(); ++t) {
    if (thresholds[t] == 2.0f) return static_cast<int>(t);
  }
  // Without a 2, four thresholds give index 2 and three give 1.
  return static_cast<int>(thresholds.size() / 2);
}
