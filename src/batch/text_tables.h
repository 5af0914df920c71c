#ifndef BATCH_TEXT_TABLES_H_
#define BATCH_TEXT_TABLES_H_

#include <ostream>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/methods.h"
#include "batch/pooled_means.h"
#include "batch/scene_fields.h"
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

// The blocks of one place of results (an evaluation, a method's means), as
// the Python module's repr() shows them: a caption ("" for none), the
// blocks' names and their values (one per name, each in the order of the
// summary's keys; an empty one is shown blank, a NaN, a value the results
// do not hold, as "-"), and the place's fields.
struct SummaryTable {
  std::string caption;
  std::vector<std::string> blocks;
  std::vector<MetricValues> values;
  std::vector<FieldValue> fields;
};

// Results as the Python module's repr() shows them: the type's `name`, a
// line `about` them ("" for none) and a table per place.
struct ResultSummary {
  std::string name;
  std::string about;
  MetricKeys keys;
  std::vector<SummaryTable> tables;
};

// The summary as text, without a last line end: "NAME:" and `about`, then
// for each table its caption and "CAPTION:", a header line "block" and the
// keys, a line per block, its name and values, columns padded with blanks
// to line up, numbers as disparity-eval writes them (six significant
// digits), and a line of its fields ("scale=2, density=0.964828"), if any.
// Names are shown with their control characters escaped.
std::string SummaryText(const ResultSummary& summary);

// The same as HTML, for notebooks: `about`, each caption and each line of
// fields a paragraph, each table an HTML table, texts escaped, the numbers
// as in SummaryText.
std::string SummaryHtml(const ResultSummary& summary);

#endif  // BATCH_TEXT_TABLES_H_
