#ifndef PYTHON_RESULTS_H_
#define PYTHON_RESULTS_H_

#include <pybind11/pybind11.h>

#include <cstdint>
#include <vector>

#include "batch/scene_fields.h"
#include "batch/text_tables.h"
#include "evaluation/block_counts.h"
#include "evaluation/metric_options.h"
#include "scene/scene_blocks.h"

// One block of an evaluation, as a Block holds it: the values in the order
// of the keys, which are MetricKeysOf the evaluation's options.
// Beside them, the counts the values are formed from, in the order of
// CountKeysOf the same options.
struct MetricBlock {
  MetricKeys keys;
  MetricValues values;
  MetricKeys count_keys;
  std::vector<uint64_t> counts;
};

// The blocks of one evaluation, as `evaluate` returns them: the two of the
// reconstruction as given (the "estimated" ones when holes are filled),
// and every block the batch tool reports with the same options, in its
// order (without further blocks, the same two), with the fields asked for.
struct EvaluationBlocks {
  MetricBlock non_occluded;
  MetricBlock all;
  std::vector<SceneBlockName> names;
  std::vector<MetricValues> values;  // one per name, with non_occluded's keys
  std::vector<std::vector<uint64_t>> counts;  // one per name, the same keys
  // The batch tool's fields of the scene that the request asks for (the
  // scale, the density), with their values, in the order of SceneFields().
  std::vector<FieldValue> fields;
};

// The two blocks of an evaluation without further blocks, "non_occluded"
// and "all", from their `values` with `options`' keys (an empty block has
// no values, and Python sees it as None) and their `counts`, of which a
// batch's mean has none (empty).
EvaluationBlocks TwoBlocksOf(const MetricOptions& options,
                             const std::vector<MetricValues>& values,
                             const std::vector<BlockCounts>& counts);

// The values of a block as a dict keyed by `keys`, in their order.
pybind11::dict BlockDict(const MetricKeys& keys, const MetricValues& values);

// Adds each block of `values` (one per name, each with `keys`) to `dict`
// under its id, or under its group and id, as the batch tool's JSON holds
// a scene's blocks.
void AddBlockDicts(const std::vector<SceneBlockName>& names,
                   const MetricKeys& keys,
                   const std::vector<MetricValues>& values,
                   pybind11::dict* dict);

// The blocks and fields of `blocks` as one table of a summary that
// repr() shows under `name`.
ResultSummary SummaryOf(const EvaluationBlocks& blocks, const char* name);

// The keys as a list, in their order.
pybind11::list KeyList(const MetricKeys& keys);

#endif  // PYTHON_RESULTS_H_
