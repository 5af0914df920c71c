#ifndef BATCH_BATCH_RUN_H_
#define BATCH_BATCH_RUN_H_

#include <string>
#include <vector>

#include "batch/scene_list.h"
#include "evaluation/evaluation_types.h"

// How one scene of a batch ended. `messages` are the lines disparity-eval
// would print on standard error for it, in order.
struct SceneOutcome {
  bool is_evaluated = false;
  EvaluationResult non_occluded;
  EvaluationResult all;
  std::vector<std::string> messages;
  // The ground truth's finite range, on which its images are drawn; set
  // when the scene's images were written.
  float lowest_truth = 0;
  float highest_truth = 0;
};

struct BatchOptions {
  // When not empty, each scene's images go into visualization_directory/
  // <scene name>/, the training images too when
  // `create_training_visualizations` is set.
  std::string visualization_directory;
  bool create_training_visualizations = false;
  // With the images also "ground_truth.png", as the report shows it.
  bool has_ground_truth_images = false;
  int jobs = 1;  // scenes evaluated at the same time, at least 1
  // Redraws a progress line on standard error while the scenes run.
  bool shows_progress = false;
};

// Evaluates every scene as disparity-eval does, `jobs` at a time, and fills
// one outcome per scene in the order of `scenes`. The outcomes do not
// depend on the number of jobs. Only the scenes being evaluated hold their
// maps in memory.
void RunScenes(const std::vector<BatchScene>& scenes,
               const BatchOptions& options,
               std::vector<SceneOutcome>* outcomes);

#endif  // BATCH_BATCH_RUN_H_
