#ifndef BATCH_JSON_REPORT_H_
#define BATCH_JSON_REPORT_H_

#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/json_metadata.h"
#include "batch/scene_list.h"
#include "batch/weighted_means.h"

// Writes every scene (its input paths as the tool opened them, its weight,
// whether it was evaluated, its two blocks or its messages) and the
// weighted means as JSON, after "schema_version", the tool and its version
// and the options of `metadata`. Numbers read back to the same double; an
// infinite value is written as null. The file is written whole (see
// OpenWholeFile). Returns false when it cannot be written.
bool WriteJsonReport(const std::string& path,
                     const std::vector<BatchScene>& scenes,
                     const std::vector<SceneOutcome>& outcomes,
                     const WeightedMeans& means, const JsonMetadata& metadata);

#endif  // BATCH_JSON_REPORT_H_
