#ifndef BATCH_TEXT_TABLES_H_
#define BATCH_TEXT_TABLES_H_

#include <ostream>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/methods.h"
#include "batch/pooled_means.h"
#include "batch/scene_list.h"
#include "batch/weighted_means.h"

// Writes a table per block of `layout` ("Non-occluded:" and "All:" without
// further blocks): a header line "scene" and the layout's keys, a line per
// evaluated scene and a last line "weighted mean", tab-separated, numbers
// as disparity-eval writes them, and an empty line after each table. A
// layout with fields beyond the blocks adds the table "Scenes:" of them
// (FieldsOf, in the order of SceneFields()). Scene names are
// shown with their control characters escaped (see
// EscapeControlCharacters).
//
// With pooled means (`pooled.has_means`), a line "pooled mean" follows the
// weighted mean of each block that has them.
void PrintTables(const std::vector<BatchScene>& scenes,
                 const std::vector<SceneOutcome>& outcomes,
                 const WeightedMeans& means, const PooledMeans& pooled,
                 const RunLayout& layout, std::ostream& out);

// With several methods: for each, a line "Method NAME:" and its two
// tables with its own means (see PrintTables).
void PrintMethodTables(const std::vector<MethodRun>& methods,
                       const RunLayout& layout, std::ostream& out);

// A short table of blocks, as the Python module shows a result: a header
// line "block" and the keys, then a line per block, its name and values,
// columns padded with blanks to line up, numbers as disparity-eval writes
// them (six significant digits).
std::string BlockTableText(const std::vector<std::string>& blocks,
                           const MetricKeys& keys,
                           const std::vector<MetricValues>& values);

// The same table as an HTML table, for notebooks: names escaped, the
// numbers as in BlockTableText.
std::string BlockTableHtml(const std::vector<std::string>& blocks,
                           const MetricKeys& keys,
                           const std::vector<MetricValues>& values);

#endif  // BATCH_TEXT_TABLES_H_
