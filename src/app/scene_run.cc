/*
 * Runs one scene in two steps: EvaluateScene reads the inputs and computes the metrics, then
 * WriteSceneImages draws from the same SceneEvaluation. Both steps need the same request, because
 * IsTraining decides in the first whether label maps and signed errors are made and in the second
 * whether they are drawn. Failures come back as message text, with an exit status from the first
 * step, so the caller does the printing.
 */
#include "app/scene_run.h"

#include <cstdlib>
#include <iostream>

#include "app/visualization_run.h"
#include "evaluation/disparity_evaluation.h"
#include "io/pfm_reader.h"
#include "io/png_reader.h"

namespace {

// Its result is false in every case, so a caller can record the failure and leave in one return
// statement.
bool Fail(int status, const std::string& text, int* exit_status,
          std::string* message) {
  *exit_status = status;
  *message = text;
  return false;
}

// Asking for training images has no effect without a directory to put them in.
bool IsTraining(const SceneRequest& request) {
  return request.has_visualization_directory &&
         request.create_training_visualizations;
}

}  // namespace

// The order of the steps decides which failure is reported when several apply. A failed call can
// leave `evaluation` partly filled, since the images are read straight into it.
bool EvaluateScene(const SceneRequest& request, SceneEvaluation* evaluation,
                   int* exit_status, std::string* message) {
  // Comes before any reading, so the directory may exist even when an input then fails.
  if (request.has_visualization_directory &&
      !CreateVisualizationDirectory(request.visualization_directory)) {
    return Fail(kExitOutputFailure,
                "Cannot create the visualization directory: " +
                    request.visualization_directory,
                exit_status, message);
  }
  FloatImage& reconstruction = evaluation->reconstruction;
  FloatImage& ground_truth = evaluation->ground_truth;
  std::string error;
  if (!ReadPfmImage(request.reconstruction_path, &reconstruction.width,
                    &reconstruction.height, &reconstruction.pixels, &error)) {
    return Fail(kExitReconstructionUnread,
                "Cannot open or parse the reconstruction PFM file: " +
                    request.reconstruction_path + " (Error: " + error + ")",
                exit_status, message);
  }
  if (!ReadPfmImage(request.ground_truth_path, &ground_truth.width,
                    &ground_truth.height, &ground_truth.pixels, &error)) {
    return Fail(kExitGroundTruthUnread,
                "Cannot open or parse the ground truth PFM file: " +
                    request.ground_truth_path + " (Error: " + error + ")",
                exit_status, message);
  }
  // One width and height serve both maps from here on. Comparing pixel counts would not do: 4 x 3
  // and 3 x 4 both have 12 pixels.
  if (reconstruction.width != ground_truth.width ||
      reconstruction.height != ground_truth.height) {
    return Fail(kExitSizeMismatch,
                "Reconstruction image size does not fit the ground truth "
                "image size.",
                exit_status, message);
  }
  // Zero stands for a header that was not read, which lets the failure branch tell a wrong size
  // from an unreadable file. A 640 x 480 mask for a 641 x 480 truth is reported as a size
  // mismatch.
  uint32_t mask_width = 0;
  uint32_t mask_height = 0;
  if (!ReadPngGrayImage(request.mask_path, ground_truth.width,
                        ground_truth.height, &mask_width, &mask_height,
                        &evaluation->mask)) {
    // A mask whose header was read has a width of at least 1.
    const bool is_size_mismatch =
        mask_width != 0 &&
        (mask_width != static_cast<uint32_t>(ground_truth.width) ||
         mask_height != static_cast<uint32_t>(ground_truth.height));
    if (is_size_mismatch) {
      return Fail(kExitMaskSizeMismatch,
                  "Non-occluded mask size does not fit the ground truth "
                  "image size.",
                  exit_status, message);
    }
    return Fail(
        kExitMaskUnread,
        "Cannot open or parse the non-occluded mask file: " + request.mask_path,
        exit_status, message);
  }
  // The label maps and signed errors are only made for the images that
  // show them.
  const bool is_training = IsTraining(request);
  EvaluateDisparity(
      ground_truth.width, ground_truth.height, reconstruction.pixels,
      ground_truth.pixels, evaluation->mask, &evaluation->non_occluded,
      &evaluation->all, is_training ? &evaluation->label_maps : nullptr,
      is_training ? &evaluation->signed_errors : nullptr);
  *exit_status = kExitSuccess;
  return true;
}

bool WriteSceneImages(const SceneRequest& request,
                      const SceneEvaluation& evaluation,
                      std::vector<std::string>* messages, float* lowest,
                      float* highest) {
  // Having nothing to write counts as success; `lowest` and `highest` are then left unset.
  if (!request.has_visualization_directory) return true;
  VisualizationChoice choice;
  choice.is_training = IsTraining(request);
  choice.has_ground_truth_image = request.has_ground_truth_image;
  std::vector<std::string> failed_paths;
  WriteVisualizations(evaluation.reconstruction, evaluation.ground_truth,
                      evaluation.mask, evaluation.label_maps,
                      evaluation.signed_errors, request.visualization_directory,
                      choice, &failed_paths, lowest, highest);
  // Messages are appended, so those already in the caller's list stay.
  for (const std::string& path : failed_paths) {
    messages->push_back("Cannot write the visualization image: " + path);
  }
  return failed_paths.empty();
}

// std::exit does not unwind the stack, so local objects of the interrupted calls are not
// destroyed.
void ExitOutOfMemory() {
  std::cerr << "Not enough memory to evaluate the maps." << std::endl;
  std::exit(kExitOutOfMemory);
}
