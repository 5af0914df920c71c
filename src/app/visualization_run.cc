/*
 * Creates the output directory and writes the images of one evaluated scene. The finite range of
 * the ground truth is found first, since both disparity images are drawn on it. The image writers
 * share `failed_paths`, and a failure in one does not stop the next.
 */
#include "app/visualization_run.h"

#include <boost/filesystem/operations.hpp>
#include <cmath>
#include <limits>

#include "visualization/bad_pixel_images.h"
#include "visualization/error_images.h"
#include "visualization/reconstruction_image.h"

// The error_code overload reports failure without throwing; a directory that already exists is no
// error.
bool CreateVisualizationDirectory(const std::string& directory) {
  boost::system::error_code error;
  boost::filesystem::create_directories(boost::filesystem::path(directory),
                                        error);
  return !error;
}

// The values 2, infinity and 5 give 2 and 5. With no finite value the range stays inverted, from
// plus to minus infinity.
void FindFiniteRange(const std::vector<float>& values, float* lowest,
                     float* highest) {
  *lowest = std::numeric_limits<float>::infinity();
  *highest = -std::numeric_limits<float>::infinity();
  for (const float value : values) {
    if (!std::isfinite(value)) continue;
    if (value < *lowest) *lowest = value;
    if (value > *highest) *highest = value;
  }
}

void WriteVisualizations(const FloatImage& reconstruction,
                         const FloatImage& ground_truth, const GrayImage& mask,
                         const BadPixelMaps& label_maps,
                         const SignedErrors& signed_errors,
                         const std::string& directory,
                         const VisualizationChoice& choice,
                         std::vector<std::string>* failed_paths, float* lowest,
                         float* highest) {
  const int32_t width = ground_truth.width;
  const int32_t height = ground_truth.height;
  // The reconstruction is drawn on the ground truth's range, not its own, so
  // that images of different methods on one scene compare.
  float range_lowest;
  // The range is kept in locals because drawing needs it even when the caller passes null for
  // `lowest` or `highest`.
  float range_highest;
  FindFiniteRange(ground_truth.pixels, &range_lowest, &range_highest);
  if (lowest) *lowest = range_lowest;
  if (highest) *highest = range_highest;
  WriteReconstructionImage(width, height, reconstruction.pixels, range_lowest,
                           range_highest, directory, failed_paths);
  // The label maps and signed errors must have been filled by the evaluation when this is set.
  if (choice.is_training) {
    WriteBadPixelImages(width, height, label_maps, directory, failed_paths);
    WriteErrorImages(width, height, signed_errors, mask, directory,
                     failed_paths);
  }
  if (choice.has_ground_truth_image) {
    WriteDisparityImage(width, height, ground_truth.pixels, range_lowest,
                        range_highest, directory, "ground_truth.png",
                        failed_paths);
  }
}
