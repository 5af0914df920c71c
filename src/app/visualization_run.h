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

// Writes "reconstruction.png", coloured on the ground truth's finite range,
// into `directory`; with `is_training` also the four bad-pixel images and the
// two error images of the all-pixels evaluation. Every image is attempted;
// the path of each one that cannot be written is appended to `failed_paths`.
void WriteVisualizations(const FloatImage& reconstruction,
                         const FloatImage& ground_truth, const GrayImage& mask,
                         const BadPixelMaps& label_maps,
                         const SignedErrors& signed_errors,
                         const std::string& directory, bool is_training,
                         std::vector<std::string>* failed_paths);

#endif  // APP_VISUALIZATION_RUN_H_
