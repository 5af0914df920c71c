#ifndef BATCH_DOCUMENT_TABLES_H_
#define BATCH_DOCUMENT_TABLES_H_

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch/ranking.h"
#include "batch/result_tables.h"
#include "batch/run_layout.h"
#include "batch/text_tables.h"

// A paper's table from a run's document (RunJsonDocument, the JSON file
// read back, or the Python module's results), so that the batch tool and
// the module make their tables from the same numbers.

// The layout the document's run had, read back from its "options" (the
// thresholds, percentiles, outlier rate, maximum disparity, regions, bins
// of true disparity, filled holes and fields). False when "options" does
// not hold them.
bool LayoutOfDocument(const nlohmann::json& document, RunLayout* layout);

// The values to show at `keys` of `layout`: a row per method of
// "methods", or one row named "" for a run of one method, each from its
// "weighted_mean" (or, with `is_pooled`, its "pooled"), a row without
// values for a method without means (null). An infinite value may be held
// as the double infinity or, as the file writes it, null. False, with the
// reason, when the document does not hold them.
bool TableOfDocument(const nlohmann::json& document, const RunLayout& layout,
                     const std::vector<BlockKey>& keys, bool is_pooled,
                     ResultTable* table, std::string* error);

// One value of a run's document as a tidy row, as data frames hold them:
// the scene's name (kWeightedMeanName or kPooledMeanName for a method's
// means, "" for a paired test), its method ("" in a run of one method,
// "A - B" for a paired test), the block's name ("filled.all"; "" for a
// field of SceneFields(), the compared key "non_occluded.bad_2_0" for a
// paired test), the key and the value; `has_value` is false for a null (a
// pooled percentile not asked for, a paired test's numbers without
// scenes). An infinite value is the double infinity, as the Python
// module's results hold it.
struct DocumentRow {
  std::string scene;
  std::string method;
  std::string block;
  std::string key;
  double value = 0;
  bool has_value = true;
};

// The rows of `document` (see TableOfDocument) with `layout`: for each
// evaluated scene, in order, each block of the layout and each key, then
// each field of the layout; then each method's weighted means (with the
// fields that have a mean) and, when the document has them, its pooled
// ones, a block without means giving no rows; then each paired test's
// statistics in the order of its keys ("interval" as "interval_low" and
// "interval_high"). False, with the reason, when the document does not
// hold them.
bool RowsOfDocument(const nlohmann::json& document, const RunLayout& layout,
                    std::vector<DocumentRow>* rows, std::string* error);

// The summary of `document` (see RowsOfDocument, whose checks it makes
// first) that the Python module's repr() shows: about its scenes ("3
// scenes, 2 methods (a, b)", and how many entries were not evaluated),
// then a table per method of its weighted means, with the fields that have
// a mean, then one of its pooled means, when the document has them; a
// method without means has no table. `summary->name` is left empty for the
// caller. False, with the reason, when the document does not hold them.
bool SummaryOfDocument(const nlohmann::json& document, const RunLayout& layout,
                       ResultSummary* summary, std::string* error);

#endif  // BATCH_DOCUMENT_TABLES_H_
