#ifndef APP_VISUALIZATION_RUN_H_
#define APP_VISUALIZATION_RUN_H_

#include <string>
#include <vector>

#include "evaluation/evaluation_types.h"
#include "io/image_types.h"

// Creates `directory` together with every missing parent. A directory that
// already exists is accepted as it is. Returns false when the directory
// cannot be made: an empty name, an existing file of that name, a parent
// that cannot be created, no permission. Nothing throws.
bool CreateVisualizationDirectory(const std::string& directory);

// Finds the lowest and the highest finite value of `values`. When there is
// none, `lowest` is +infinity and `highest` -infinity.
void FindFiniteRange(const std::vector<float>& values, float* lowest,
                     float* highest);

// Which images WriteVisualizations writes besides "reconstruction.png".
struct VisualizationChoice {
  bool is_training = false;  // the four bad-pixel and two error images
  // "ground_truth.png": the ground truth in the colours and on the range of
  // "reconstruction.png", to be seen side by side with it.
  bool has_ground_truth_image = false;
};

// Writes "reconstruction.png", coloured on the ground truth's finite range,
// into `directory`, and the images `choice` adds. The label maps and signed
// errors are those of the all-pixels evaluation; only the training images
// read them. Every image is attempted; the path of each one that cannot be
// written is appended to `failed_paths`. `lowest` and `highest`, which may
// be null, receive the finite range.
void WriteVisualizations(const FloatImage& reconstruction,
                         const FloatImage& ground_truth, const GrayImage& mask,
                         const BadPixelMaps& label_maps,
                         const SignedErrors& signed_errors,
                         const std::string& directory,
                         const VisualizationChoice& choice,
                         std::vector<std::string>* failed_paths, float* lowest,
                         float* highest);

#endif  // APP_VISUALIZATION_RUN_H_
