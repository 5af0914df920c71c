#ifndef BATCH_MAP_BATCH_H_
#define BATCH_MAP_BATCH_H_

#include <cstdint>
#include <vector>

#include "batch/batch_run.h"
#include "batch/pooled_means.h"
#include "batch/weighted_means.h"
#include "evaluation/disparity_evaluation.h"
#include "evaluation/metric_options.h"

// A batch of maps held in memory, as a validation loop holds a network's
// output: each sample evaluated as the batch tool evaluates a scene of the
// same maps, and the batch's means over its samples and over its pixels,
// each the tool's own for a benchmark of those scenes, all of weight 1, in
// the samples' order.

// One sample: two maps of the same size and a mask of one value per pixel
// (255 marks a non-occluded pixel), all read in place.
struct MapSample {
  FloatImageView reconstruction;
  FloatImageView ground_truth;
  const uint8_t* mask = nullptr;
};

// What EvaluateMapBatch gives: per sample, in order, an evaluated outcome
// with the blocks "non_occluded" and "all" (values and counts) and its
// size; the means over the samples (ComputeWeightedMeans, every weight 1);
// and the pooled means over all their pixels (as ComputePooledMeans forms
// them), with `has_means` false for a batch without samples.
struct MapBatch {
  std::vector<SceneOutcome> outcomes;
  WeightedMeans means;
  PooledMeans pooled;
};

// Evaluates every sample with `options` (which CheckMetricOptions
// accepts), each on one thread, up to `threads` samples at a time; every
// value is the same for any number. The pooled percentiles are exact over
// all the errors of the batch: every sample's errors are kept (four bytes a
// pixel) with its counts by upper half (640 KiB a sample), both kept for
// the calling thread's next call, until all the passes are done; then each
// sample's one count by lower half takes in the pooled percentiles' groups
// too, without a second pass over the maps or the errors. A thread that
// cannot be started leaves its share to the others. Returns false, without
// pooled means, when a pooled group holds fewer errors than the upper
// counts said: a guard, as one pass gives both.
bool EvaluateMapBatch(const std::vector<MapSample>& samples,
                      const MetricOptions& options, int threads,
                      MapBatch* batch);

#endif  // BATCH_MAP_BATCH_H_
