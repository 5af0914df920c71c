#ifndef BATCH_METHODS_H_
#define BATCH_METHODS_H_

#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/pooled_means.h"
#include "batch/scene_list.h"
#include "batch/weighted_means.h"
#include "evaluation/error_curve.h"
#include "evaluation/evaluation_types.h"

// The entries of one method, their outcomes and their weighted means.
struct MethodRun {
  std::string name;
  std::vector<BatchScene> scenes;
  std::vector<SceneOutcome> outcomes;
  WeightedMeans means;
  // Set when the run asks for them (see ComputePooledMeans).
  PooledMeans pooled;
};

// The methods of a run, in the order of their first entries, each with
// its entries in the order of `scenes` and its own means: a method that
// failed on a scene is left out of its own means only.
// With `pooled` not null and not empty, each method's pooled means are
// those of its index in it (see ComputePooledMeans).
std::vector<MethodRun> SplitByMethod(
    const std::vector<BatchScene>& scenes,
    const std::vector<SceneOutcome>& outcomes,
    const std::vector<PooledMeans>* pooled = nullptr);

// The number of methods among `scenes`.
size_t CountMethods(const std::vector<BatchScene>& scenes);

#endif  // BATCH_METHODS_H_
