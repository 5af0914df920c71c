#ifndef BATCH_WEIGHTED_MEANS_H_
#define BATCH_WEIGHTED_MEANS_H_

#include <vector>

#include "batch/batch_run.h"
#include "batch/scene_list.h"
#include "evaluation/metric_options.h"

// The weighted means of the evaluated scenes: for each metric,
// sum(weight × value) ÷ sum(weight). A scene of weight 0 has no part in
// them; an infinite value of a scene that has makes the mean infinite, and
// no mean is NaN. Any weights a manifest may hold give a finite total, even
// near the largest double. `has_means` is false when no evaluated scene has
// a weight above 0.
//
// The error curves are averaged the same way, point by point, when every
// scene that takes part has both curves (see SceneOutcome); else they stay
// empty.
struct WeightedMeans {
  bool has_means = false;
  // The means of every block of the outcomes (empty without means), and
  // of their fields. A block is averaged over the scenes in which it has
  // pixels (see SceneOutcome::counts), `block_scenes[b]` of them; a block
  // that has none in any scene has no values.
  std::vector<MetricValues> blocks;
  std::vector<size_t> block_scenes;
  // The scenes that take part: evaluated, of a weight above 0.
  size_t scene_count = 0;
  // The means of the fields that have one (see SceneFields()).
  double density = 0;
  double time = 0;
  double time_per_mp = 0;
  ErrorCurve non_occluded_curve;
  ErrorCurve all_curve;
};

WeightedMeans ComputeWeightedMeans(const std::vector<BatchScene>& scenes,
                                   const std::vector<SceneOutcome>& outcomes);

// The power of two every weight of a mean is divided by, given the largest:
// 0 for weights of ordinary size, which keep their bits, else the exponent
// that brings the largest near 1. Dividing every weight by one power of two
// changes no quotient.
int WeightExponent(double largest_weight);

#endif  // BATCH_WEIGHTED_MEANS_H_
