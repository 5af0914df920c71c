#ifndef TOOLS_SYNTHETIC_SCENE_H_
#define TOOLS_SYNTHETIC_SCENE_H_

#include <cstdint>
#include <string>

#include "io/image_types.h"

// A synthetic stereo scene: a slanted background plane with a slanted disc in
// front of it, the band of background that the disc hides from the other
// view, pixels without ground truth (+infinity), and a reconstruction with
// noise, outliers, holes and values beyond the disparity range. Positions
// and disparities scale with the width (a 200-pixel-wide scene has
// disparities of about 20 to 60). Every value comes from `seed` and plain
// float arithmetic, so a scene is the same on every machine.
struct SyntheticScene {
  FloatImage ground_truth;
  FloatImage reconstruction;
  GrayImage mask;  // 255 non-occluded, 128 occluded, 0 none
};

SyntheticScene MakeSyntheticScene(int32_t width, int32_t height, uint64_t seed);

// A second method's reconstruction of the same scene, of another kind: less
// noise and fewer outliers, but holes where a left-right check would
// reject the pixels hidden from the other view, and the disc's edge
// smeared a few pixels onto the background. Where the ground truth has no
// value it takes the first reconstruction's.
FloatImage MakeSmoothReconstruction(const SyntheticScene& scene, uint64_t seed);

// Writes "ground_truth.pfm" (big-endian), "reconstruction.pfm"
// (little-endian) and "mask.png" (8-bit gray) into `directory`. Returns false
// when a file cannot be written.
bool WriteSyntheticScene(const SyntheticScene& scene,
                         const std::string& directory);

#endif  // TOOLS_SYNTHETIC_SCENE_H_
