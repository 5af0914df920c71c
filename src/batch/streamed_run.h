#ifndef BATCH_STREAMED_RUN_H_
#define BATCH_STREAMED_RUN_H_

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/json_document.h"
#include "batch/pooled_means.h"
#include "batch/scene_check.h"
#include "batch/scene_list.h"
#include "scene/scene_run.h"

// A benchmark whose entries come one at a time, as from a validation loop
// (the Python module's Benchmark): each is checked as an entry of a list
// is (CheckNextEntry) and evaluated at once, and only its outcome stays,
// so that the run's document is the one RunScenes and RunJsonDocument give
// for the same entries in a list. Nothing of an entry's maps is read after
// its call returns (the buffers of one evaluation are kept for the next);
// with pooled percentiles the covered pixels' errors of every block stay
// (4 bytes per covered pixel of each block over all pixels, see
// SceneEvaluation::marked_errors).
struct StreamedRun {
  BatchOptions options;
  // "pooled" in the document, and with `has_pooled_percentiles` their
  // percentiles, which need the errors kept.
  bool has_pooled = false;
  bool has_pooled_percentiles = true;
  bool has_error_curves = false;
  // The entries in the order they came, their outcomes and, for pooled
  // percentiles, their errors (SceneEvaluation::marked_errors). No entry
  // holds arrays (SceneArrays) once added.
  std::vector<BatchScene> scenes;
  std::vector<SceneOutcome> outcomes;
  std::vector<EntryErrors> marked_errors;
  SceneListCheck check;
  BatchScene first;
  // The buffers of the last entry's evaluation, kept for the next one so
  // that its memory is already in place (one entry's worth: its copies of
  // the maps, which no later call reads).
  SceneEvaluation buffers;
};

// Checks `scene` against the entries so far ("scene N: REASON" in `error`
// and false when refused; nothing is added then), evaluates it (its
// arrays, which must be valid for the call only, or its files) and adds it
// with its outcome. An entry whose inputs cannot be read is added as a
// scene that failed, with its message, as in a list.
bool AddStreamedEntry(BatchScene scene, StreamedRun* run, std::string* error);

// The run's document (see RunJsonDocument) with the entries ordered by
// scene as a list's are (OrderByScene), the weighted means and, when asked
// for, the pooled ones (PooledMeansFromErrors) and the error curves.
// `version` is the tool's.
nlohmann::json StreamedRunDocument(const StreamedRun& run,
                                   const std::string& version);

#endif  // BATCH_STREAMED_RUN_H_
