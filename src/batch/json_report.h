#ifndef BATCH_JSON_REPORT_H_
#define BATCH_JSON_REPORT_H_

#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/json_metadata.h"
#include "batch/methods.h"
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

// What the JSON holds beyond the numbers.
struct JsonContent {
  // Each block's error curve, of every scene and of the means, and the
  // errors at which the curves are given ("error_curve_errors").
  bool has_error_curves = false;
};

// The same for the methods of a run (see SplitByMethod). With one method
// and no curves it writes what WriteJsonReport does; with several, each
// scene carries its "method", "methods" lists them, and "weighted_mean"
// holds the means of each method by its name (null without means).
bool WriteMethodsJsonReport(const std::string& path,
                            const std::vector<BatchScene>& scenes,
                            const std::vector<SceneOutcome>& outcomes,
                            const std::vector<MethodRun>& methods,
                            const JsonMetadata& metadata,
                            const JsonContent& content);

#endif  // BATCH_JSON_REPORT_H_
