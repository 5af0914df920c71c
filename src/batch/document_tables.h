#ifndef BATCH_DOCUMENT_TABLES_H_
#define BATCH_DOCUMENT_TABLES_H_

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch/ranking.h"
#include "batch/result_tables.h"
#include "batch/run_layout.h"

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

#endif  // BATCH_DOCUMENT_TABLES_H_
