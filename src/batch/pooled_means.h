#ifndef BATCH_POOLED_MEANS_H_
#define BATCH_POOLED_MEANS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/scene_list.h"
#include "evaluation/block_counts.h"
#include "evaluation/error_order.h"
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
  // False when the percentiles were not asked for (see
  // PooledMeansFromErrors): their values are then not given.
  bool has_percentiles = true;
  std::vector<MetricValues> blocks;
  std::vector<BlockCounts> counts;
};

// One percentile of a pooled block: its rank in the ascending order of
// all the block's errors, the group of upper halves holding it and the
// number of errors in the groups below.
struct PoolTarget {
  size_t rank = 0;
  uint32_t half = 0;
  uint64_t below = 0;
};

// A block of the entries pooled together: their added counts, the
// percentiles' targets, the distinct groups they fall in and, for each,
// the errors of all entries in it counted by lower half (ErrorOrder::kHalves
// counts), which whoever holds the errors adds.
struct BlockPool {
  BlockCounts counts;
  std::vector<PoolTarget> targets;
  std::vector<uint32_t> halves;
  std::vector<std::vector<uint64_t>> lower_counts;
};

// Adds an entry's counts of a block to `sum`.
void AddBlockCounts(const BlockCounts& counts, BlockCounts* sum);

// Chooses the targets of `pool`, whose counts hold every entry's, from the
// entries' errors counted by upper half and added up (ErrorOrder::kHalves
// counts), as EntryAtRank finds them in one scene's; and, with
// `has_lower_counts`, makes room for the lower counts of their groups, all
// 0 (a caller that holds the errors of those groups needs none).
void ChooseTargets(const MetricOptions& options,
                   const std::vector<uint64_t>& upper_counts, BlockPool* pool,
                   bool has_lower_counts = true);

// Upper halves are added up in spans of this many, so that a search for
// the targets skips whole spans.
constexpr uint32_t kHalvesPerSpan = 256;
constexpr size_t kSpans = ErrorOrder::kHalves / kHalvesPerSpan;

// An entry's errors of a block counted by upper half (ErrorOrder::kHalves
// counts) and by span of halves (kSpans sums, from CountSpans).
struct EntryUpperCounts {
  const uint32_t* halves = nullptr;
  const uint64_t* spans = nullptr;
};

// Fills `spans` (kSpans values) with the sums of `upper_counts`
// (ErrorOrder::kHalves counts) over each span of kHalvesPerSpan halves.
void CountSpans(const uint32_t* upper_counts, uint64_t* spans);

// ChooseTargets, without lower counts, from each entry's counts rather
// than from their sum: they are added up by span, and by half only in the
// spans of targets.
void ChooseTargetsOfEntries(const MetricOptions& options,
                            const std::vector<EntryUpperCounts>& entries,
                            BlockPool* pool);

// The pooled means of the blocks of `pools` once their lower counts are
// complete: a block without pixels has no values. `has_means` is false when
// the lower counts do not hold a target, which only a change of the errors
// between the two counts brings about.
PooledMeans PooledMeansOf(const std::vector<BlockPool>& pools,
                          const MetricOptions& options);

// The same from the entries at each pool's targets, found otherwise: one
// list per pool, an entry per target in its order.
PooledMeans PooledMeansOfEntries(const std::vector<BlockPool>& pools,
                                 const std::vector<std::vector<float>>& entries,
                                 const MetricOptions& options);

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

// An entry's kept errors, one list per block (SceneEvaluation::marked_errors).
using EntryErrors = std::vector<std::vector<float>>;

// The pooled means of each method of `scenes` from their outcomes alone,
// without reading any scene again: the counts are added up as
// ComputePooledMeans adds them, and the percentiles, when
// `has_percentiles` is set, are the entries at their ranks among the
// errors of `marked_errors` (each entry's SceneEvaluation::marked_errors,
// in the order of `scenes`, each block's errors where MarkedBlocksOf says),
// the same as ComputePooledMeans finds: the errors are counted by upper
// half and only the groups that hold the ranks are gathered, so no copy of
// all of them is made. Without `has_percentiles`, `marked_errors` is not
// read and the means have no percentiles. Errors that are not those the
// outcomes count (which no caller gives) leave a block's percentiles NaN.
void PooledMeansFromErrors(const std::vector<BatchScene>& scenes,
                           const BatchOptions& options,
                           const std::vector<SceneOutcome>& outcomes,
                           const std::vector<const EntryErrors*>& marked_errors,
                           bool has_percentiles,
                           std::vector<PooledMeans>* means);

#endif  // BATCH_POOLED_MEANS_H_
