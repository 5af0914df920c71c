/*
 * Copies what a scene request asks for into the layout that describes its results.
 */
#include "batch/run_layout.h"

RunLayout LayoutOf(const SceneRequest& request, bool has_time) {
  RunLayout layout;
  layout.metrics = request.metrics;
  layout.keys = MetricKeysOf(request.metrics);
  layout.blocks = SceneBlockNames(request);
  layout.scales_reconstruction = request.scales_reconstruction;
  layout.fills_holes = request.fills_holes;
  layout.has_time = has_time;
  for (const SceneRegion& region : request.regions) {
    layout.region_names.push_back(region.name);
  }
  layout.disparity_bins = request.disparity_bins;
  layout.has_ground_truth_invalid = request.has_ground_truth_invalid;
  layout.ground_truth_invalid = request.ground_truth_invalid;
  return layout;
}

const RunLayout& DefaultLayout() {
  // Built from a default request on the first call and shared by later ones; C++ initialises it
  // once even when threads race.
  static const RunLayout layout = LayoutOf(SceneRequest(), false);
  return layout;
}
