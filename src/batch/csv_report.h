#ifndef BATCH_CSV_REPORT_H_
#define BATCH_CSV_REPORT_H_

#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/methods.h"
#include "batch/scene_list.h"

// `text` as one CSV field: as it is, or quoted (with its quotes doubled)
// when it holds a comma, a quote or a line end.
std::string CsvField(const std::string& text);

// A name as one CSV field: CsvField, after a leading "'" when it begins
// with '=', '+', '-', '@', a tab or a carriage return, so that a
// spreadsheet shows it as text rather than run it as a formula.
std::string CsvTextField(const std::string& text);

// Writes a CSV file with a header line (scene, block, weight, the layout's
// fields of a scene (FieldsOf, in the order of SceneFields()) and
// its keys) and one line per evaluated scene and block of the layout
// (BlockDisplayName: "non_occluded", "all", "filled.all", ...). Numbers read
// back to the same double; infinity is "inf". A text cell (scene, method,
// block) that begins with '=', '+', '-', '@', a tab or a carriage return is
// written with a leading "'", so that a spreadsheet shows it as text rather
// than run it as a formula; one with a comma, quote or line break is quoted.
// The file is written whole (see
// OpenWholeFile). Returns false when it cannot be written. The counts of
// each block follow the keys. With `pooled` not null, each method of it
// that has pooled means adds a line per block that has them, of the scene
// "pooled mean", with its added counts and no weight or fields.
bool WriteCsvReport(const std::string& path,
                    const std::vector<BatchScene>& scenes,
                    const std::vector<SceneOutcome>& outcomes,
                    const RunLayout& layout,
                    const std::vector<MethodRun>* pooled = nullptr);

// The same with a column "method" after "scene", for a run of several
// methods.
bool WriteMethodsCsvReport(const std::string& path,
                           const std::vector<BatchScene>& scenes,
                           const std::vector<SceneOutcome>& outcomes,
                           const RunLayout& layout,
                           const std::vector<MethodRun>* pooled = nullptr);

#endif  // BATCH_CSV_REPORT_H_
