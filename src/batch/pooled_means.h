#ifndef BATCH_POOLED_MEANS_H_
#define BATCH_POOLED_MEANS_H_

#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/scene_list.h"
#include "evaluation/block_counts.h"
#include "evaluation/metric_options.h"

// The means of a method over the pixels of all its entries that take part
// (evaluated, of a weight above 0), each pixel counted once: the weights
// only choose the entries. Per block, the counts are added up and the
// values formed from them as a scene's are (see FillValuesFromCounts):
// coverage = Σ covered ÷ Σ pixels, each bad fraction and the outlier rate
// Σ bad ÷ Σ covered, avgerr Σ sums ÷ Σ covered, the RMS from Σ squared
// sums, each sum the double of its scene, added in the order of the
// entries; and each percentile the entry that the scene's rule
// (PercentileIndex) gives in the ascending order of all those errors,
// exactly. `has_means` is false without an entry that takes part; a block
// without a pixel in any of them has no values.
struct PooledMeans {
  bool has_means = false;
  std::vector<MetricValues> blocks;
  std::vector<BlockCounts> counts;
};

// The pooled means of each method of `scenes` (in the order of their first
// entries), from the outcomes and `pooled` of RunScenes with the same
// `options`. The percentiles' order statistics of scenes cannot be merged,
// so every entry that takes part is read and evaluated a second time,
// `options.jobs` at a time, restricted to the groups of errors that hold
// the wanted ranks: the memory stays that of the first read. An entry
// whose second read fails, or whose numbers differ from the first (its
// files changed in between), gets a line in its outcome's messages, which
// reports it as a failed scene does, and leaves its method without pooled
// means.
void ComputePooledMeans(const std::vector<BatchScene>& scenes,
                        const BatchOptions& options,
                        const PooledHistograms& pooled,
                        std::vector<SceneOutcome>* outcomes,
                        std::vector<PooledMeans>* means);

#endif  // BATCH_POOLED_MEANS_H_
