#ifndef BATCH_JSON_METADATA_H_
#define BATCH_JSON_METADATA_H_

#include <string>

#include "batch/run_layout.h"

// The batch tool's name, which its JSON and the Python module's results
// give as "tool".
constexpr char kBatchToolName[] = "disparity-eval-batch";

// What the JSON report records of the run that made it, beside each scene's
// input paths.
struct JsonMetadata {
  std::string tool_name;  // kBatchToolName
  std::string tool_version;
  // The options that change the numbers, in its "options" object: whether
  // a non-occluded ground truth replaced the mask, and the layout: the
  // metrics (their thresholds, percentiles, whether the outlier rate is
  // given and the maximum disparity, null for none), which give the blocks'
  // keys, and the further blocks and fields.
  bool has_non_occluded_ground_truth = false;
  RunLayout layout = DefaultLayout();
};

// The version of the JSON report's layout, its "schema_version". It grows
// by one whenever a key changes meaning or goes away; new keys may appear
// without it.
constexpr int kJsonSchemaVersion = 1;

#endif  // BATCH_JSON_METADATA_H_
