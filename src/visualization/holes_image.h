#ifndef VISUALIZATION_HOLES_IMAGE_H_
#define VISUALIZATION_HOLES_IMAGE_H_

#include <cstdint>

#include "io/image_types.h"

// The classes of holes.png, in the order of kHoleColors: from the one a
// reader looks for first to the one of least concern.
enum HoleClass : int {
  kHoleNoValue = 0,      // ground truth, but the reconstruction has no value
  kHoleBeyondRange = 1,  // ground truth, reconstruction beyond ±width
  kHoleCovered = 2,      // ground truth and a covered reconstruction
  kHoleNoTruth = 3,      // no ground truth: not evaluated
};
constexpr int kHoleClassCount = 4;

// The two kinds of hole have colours that appear nowhere in the colour map
// of the disparities (which runs through black, the primaries, the
// secondaries, white and, between magenta and green, mid-grey), nor in the
// other images; pixels without ground truth are blue, as in the bad-pixel
// images.
constexpr uint8_t kHoleColors[kHoleClassCount][3] = {
    {255, 128, 0},    // kHoleNoValue: orange
    {128, 0, 255},    // kHoleBeyondRange: violet
    {216, 216, 216},  // kHoleCovered: light grey
    {0, 0, 255},      // kHoleNoTruth: blue
};

// Draws, three bytes per pixel, into `image` (resized), the class of each
// pixel: whether the ground truth has a value that is evaluated (finite
// and below `max_disparity`) and whether the reconstruction covers it
// (finite, within -width to +width of the ground truth's width), as the
// evaluation decides.
void DrawHolesImage(const FloatImage& reconstruction,
                    const FloatImage& ground_truth, float max_disparity,
                    RgbImage* image);

#endif  // VISUALIZATION_HOLES_IMAGE_H_
