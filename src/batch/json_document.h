#ifndef BATCH_JSON_DOCUMENT_H_
#define BATCH_JSON_DOCUMENT_H_

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/json_metadata.h"
#include "batch/methods.h"
#include "batch/paired_tests.h"
#include "batch/scene_list.h"

// What the JSON holds beyond the numbers.
struct JsonContent {
  // Each block's error curve, of every scene and of the means, and the
  // errors at which the curves are given ("error_curve_errors").
  bool has_error_curves = false;
  // With several methods, the paired tests between them ("paired", see
  // PairedTestsJson); null for none.
  const PairedTests* paired = nullptr;
  // "pooled" beside "weighted_mean", of the same shape: each method's
  // pooled means (see PooledMeans), null without them.
  bool has_pooled = false;
};

// What the JSON of a run of `scenes` with `layout` records of the run: the
// batch tool's name, `version`, whether a non-occluded ground truth
// replaced the mask (every scene's third input is of one kind), and the
// layout.
JsonMetadata RunMetadata(const std::vector<BatchScene>& scenes,
                         const RunLayout& layout, const std::string& version);

// The run's document, which the JSON file holds and the Python module
// returns: "schema_version", "tool", "version" and the "options" of
// `metadata`; "scenes", each with its name, its "method" when there are
// several, its "inputs" (the paths as the tool opened them), "weight",
// "evaluated", its blocks, "counts" and fields when evaluated, and
// "messages"; the weighted means, with several methods each method's under
// its name in "weighted_mean" and their names in "methods", and beside
// them "weighted_mean_scenes"; and the error curves when
// `content` asks for them. A value that is infinite is held as the double
// infinity, which the file writes as null (JSON has no infinity); a value
// that is not there (no maximum disparity, no means) is null.
//
// Each part of the document is made by a function of its own in the .cc
// file, so a new key goes beside the ones of its part.
nlohmann::json RunJsonDocument(const std::vector<BatchScene>& scenes,
                               const std::vector<SceneOutcome>& outcomes,
                               const std::vector<MethodRun>& methods,
                               const JsonMetadata& metadata,
                               const JsonContent& content);

#endif  // BATCH_JSON_DOCUMENT_H_
