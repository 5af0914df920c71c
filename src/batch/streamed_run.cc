/*
 * Grows a run one entry at a time and turns it into a document on request. AddStreamedEntry
 * appends to scenes, outcomes and marked_errors together, so that one index names the same entry
 * in all three. StreamedRunDocument brings copies of the first two and pointers to the third into
 * scene order, and computes the means and the layout from those. It leaves the run as it was, so
 * entries can still be added afterwards.
 */
#include "batch/streamed_run.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "batch/methods.h"
#include "batch/pooled_means.h"
#include "batch/run_layout.h"
#include "scene/scene_blocks.h"

namespace {

// The order of the entries by scene, as OrderByScene orders a list: scenes
// in the order they first came, then methods likewise.
std::vector<size_t> OrderOfEntries(const std::vector<BatchScene>& scenes) {
  // A name's rank is the map's size before its insertion, and insert leaves a name already there
  // alone. Entries cones/fast, teddy/fast, cones/slow get scene ranks 0, 1, 0 and method ranks 0,
  // 0, 1, so the order is 0, 2, 1.
  std::map<std::string, size_t> scene_order;
  std::map<std::string, size_t> method_order;
  for (const BatchScene& scene : scenes) {
    scene_order.insert({scene.name, scene_order.size()});
    method_order.insert({scene.method, method_order.size()});
  }
  std::vector<size_t> order(scenes.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const size_t sa = scene_order[scenes[a].name];
    const size_t sb = scene_order[scenes[b].name];
    if (sa != sb) return sa < sb;
    return method_order[scenes[a].method] < method_order[scenes[b].method];
  });
  return order;
}

void ForgetPixels(SceneArrays* arrays) {
  const bool has_no_mask = arrays->has_no_mask;
  *arrays = SceneArrays();
  arrays->has_no_mask = has_no_mask;
}

}  // namespace

bool AddStreamedEntry(BatchScene scene, StreamedRun* run, std::string* error) {
  const size_t index = run->scenes.size();
  if (index == 0) {
    run->check.unit = "scene";
    run->check.has_methods = !scene.method.empty();
    run->first = scene;
  }
  if (!CheckNextEntry(run->first, scene, index, &run->check, error)) {
    // The next call comes at index 0 again and must set up the check from its own scene.
    if (index == 0) run->check = SceneListCheck();
    return false;
  }
  BatchOptions options = run->options;
  // Set on a copy, so the run's own options stay as given. Percentiles without pooled means need
  // no errors kept.
  options.keeps_marked_errors = run->has_pooled && run->has_pooled_percentiles;
  SceneEvaluation& evaluation = run->buffers;
  // This has to run before ForgetPixels, while the scene still refers to the caller's arrays.
  run->outcomes.push_back(EvaluateBatchEntry(scene, options, &evaluation));
  // An entry of weight 0 has no part in the pooled means.
  run->marked_errors.push_back(
      scene.weight > 0 ? std::move(evaluation.marked_errors) : EntryErrors());
  // Also drops the errors of an entry of weight 0, which were not moved out above.
  evaluation.marked_errors = EntryErrors();
  // Nothing points into the caller's arrays any more; array_inputs still
  // names them.
  ForgetPixels(&scene.arrays);
  ForgetPixels(&run->first.arrays);
  run->scenes.push_back(std::move(scene));
  return true;
}

nlohmann::json StreamedRunDocument(const StreamedRun& run,
                                   const std::string& version) {
  const std::vector<size_t> order = OrderOfEntries(run.scenes);
  std::vector<BatchScene> scenes;
  std::vector<SceneOutcome> outcomes;
  std::vector<const EntryErrors*> errors;
  for (const size_t i : order) {
    scenes.push_back(run.scenes[i]);
    outcomes.push_back(run.outcomes[i]);
    // Pointers spare a copy of the errors, which can be large; they hold because the run does not
    // change during this call.
    errors.push_back(&run.marked_errors[i]);
  }
  std::vector<PooledMeans> pooled;
  if (run.has_pooled) {
    PooledMeansFromErrors(scenes, run.options, outcomes, errors,
                          run.has_pooled_percentiles, &pooled);
  }
  const std::vector<MethodRun> methods =
      SplitByMethod(scenes, outcomes, &pooled);
  JsonContent content;
  content.has_error_curves = run.has_error_curves;
  content.has_pooled = run.has_pooled;
  const RunLayout layout = LayoutOfRun(scenes, run.options);
  return RunJsonDocument(scenes, outcomes, methods,
                         RunMetadata(scenes, layout, version), content);
}
