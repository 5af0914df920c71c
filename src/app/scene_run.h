#ifndef APP_SCENE_RUN_H_
#define APP_SCENE_RUN_H_

#include <string>
#include <vector>

#include "evaluation/evaluation_types.h"
#include "io/image_types.h"

// The exit statuses of disparity-eval, one per kind of failure.
constexpr int kExitSuccess = 0;
constexpr int kExitUsage = 1;
constexpr int kExitReconstructionUnread = 2;
constexpr int kExitGroundTruthUnread = 1;
constexpr int kExitSizeMismatch = 2;
constexpr int kExitMaskUnread = 1;
constexpr int kExitMaskSizeMismatch = 1;
constexpr int kExitOutputFailure = 3;
constexpr int kExitOutOfMemory = 3;

// One scene, as disparity-eval takes it from its command line.
struct SceneRequest {
  std::string reconstruction_path;
  std::string ground_truth_path;
  std::string mask_path;
  bool has_visualization_directory = false;
  std::string visualization_directory;
  bool create_training_visualizations = false;
  // Also "ground_truth.png", for the batch tool's report.
  bool has_ground_truth_image = false;
};

// What the evaluation of one scene reads and computes. The label maps and
// signed errors are only filled when the training images are asked for.
struct SceneEvaluation {
  FloatImage reconstruction;
  FloatImage ground_truth;
  GrayImage mask;
  EvaluationResult non_occluded;
  EvaluationResult all;
  BadPixelMaps label_maps;
  SignedErrors signed_errors;
};

// Creates the visualization directory when one is asked for, then reads and
// checks the inputs in disparity-eval's order and evaluates both blocks.
// On failure returns false with `exit_status` and the one line for standard
// error (without its line end) in `message`; only the first failure counts.
bool EvaluateScene(const SceneRequest& request, SceneEvaluation* evaluation,
                   int* exit_status, std::string* message);

// Writes the images of an evaluated scene into its visualization directory,
// if it has one: "reconstruction.png", and with the training images the
// other six. Every image is attempted; returns false when any failed, with
// one message line per failed image appended to `messages`. `lowest` and
// `highest`, which may be null, receive the ground truth's finite range on
// which the disparities are drawn.
bool WriteSceneImages(const SceneRequest& request,
                      const SceneEvaluation& evaluation,
                      std::vector<std::string>* messages, float* lowest,
                      float* highest);

// Ends the process with "Not enough memory to evaluate the maps." and
// kExitOutOfMemory; installed as the handler of failed allocations.
void ExitOutOfMemory();

#endif  // APP_SCENE_RUN_H_
