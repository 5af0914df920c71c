/*
 * Groups a batch's entries by method name in one pass, using a map from name to position in the
 * result, then computes each group's means once its entries are complete. `outcomes` must be at
 * least as long as `scenes`.
 */
#include "batch/methods.h"

#include <map>
#include <set>

std::vector<MethodRun> SplitByMethod(const std::vector<BatchScene>& scenes,
                                     const std::vector<SceneOutcome>& outcomes,
                                     const std::vector<PooledMeans>* pooled) {
  std::vector<MethodRun> runs;
  std::map<std::string, size_t> index_of;
  for (size_t i = 0; i < scenes.size(); ++i) {
    // An insert leaves a known name's index alone: for methods A, B, A the third entry finds index
    // 0.
    const auto found = index_of.insert({scenes[i].method, runs.size()});
    if (found.second) {
      runs.emplace_back();
      runs.back().name = scenes[i].method;
    }
    MethodRun& run = runs[found.first->second];
    run.scenes.push_back(scenes[i]);
    run.outcomes.push_back(outcomes[i]);
  }
  for (size_t m = 0; m < runs.size(); ++m) {
    runs[m].means = ComputeWeightedMeans(runs[m].scenes, runs[m].outcomes);
    if (pooled && m < pooled->size()) runs[m].pooled = (*pooled)[m];
  }
  return runs;
}

size_t CountMethods(const std::vector<BatchScene>& scenes) {
  std::set<std::string> names;
  for (const BatchScene& scene : scenes) names.insert(scene.method);
  return names.size();
}
