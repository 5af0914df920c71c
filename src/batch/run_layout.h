#ifndef BATCH_RUN_LAYOUT_H_
#define BATCH_RUN_LAYOUT_H_

#include <string>
#include <vector>

#include "evaluation/metric_options.h"
#include "scene/scene_blocks.h"

// What every scene of a run reports, in the order the tables, files and
// the report give it: the blocks (SceneBlockNames), each with the metric
// keys (MetricKeysOf), and the switches of the fields of a scene beyond
// its blocks (SceneFields(): "scale" with scaled reconstructions,
// "density" with holes filled, "time" and "time_per_mp" with run times).
// A run without further options has disparity-eval's two blocks and
// eleven keys, and no field.
struct RunLayout {
  MetricOptions metrics;
  MetricKeys keys;
  std::vector<SceneBlockName> blocks;
  bool scales_reconstruction = false;
  bool fills_holes = false;
  bool has_time = false;
  // The request's regions (names only) and bounds of true disparity.
  std::vector<std::string> region_names;
  std::vector<float> disparity_bins;
  // The ground truth's mark of a missing value, when there is one.
  bool has_ground_truth_invalid = false;
  float ground_truth_invalid = 0;
};

// The layout of a run whose scenes are evaluated as `request` says (its
// metrics, regions, bins and holes; the paths do not matter), with run
// times when `has_time` is set.
RunLayout LayoutOf(const SceneRequest& request, bool has_time);

// disparity-eval's: two blocks of eleven keys.
const RunLayout& DefaultLayout();

#endif  // BATCH_RUN_LAYOUT_H_
