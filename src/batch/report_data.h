#ifndef BATCH_REPORT_DATA_H_
#define BATCH_REPORT_DATA_H_

#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/methods.h"
#include "batch/paired_tests.h"
#include "batch/ranking.h"
#include "batch/scene_list.h"

// What the report's script builds the page from, as JSON: the methods, the
// blocks of the layout (each with its id on the page, its name and its
// heading), the headings of the curves' two blocks, the keys and the
// layout's fields (each with whether higher is better; null for the
// scale), the images of kSceneImages with their thumbnails' names and
// captions, the thresholds, the errors of the curves, each method's means,
// curves and means of the fields but the scale, the ranking, the paired
// tests when there are any (PairedTestsJson), and per scene
// its name, percent-encoded folder, weight, size, ground-truth range, the
// size of its left image when one was copied, and one run per method: its
// folder, its numbers by block in key order (null for infinity), its curves
// and fields (members named by their keys), or its messages when it failed.
// Repeated markup is left to the script, so the page grows by little more
// than each scene's own numbers.
//
// The text is safe inside <script type="application/json">: every <, >
// and & is written as a \u escape, so nothing in it can end the element.
// Invalid UTF-8 in a name or message is replaced.
std::string ReportDataJson(const std::vector<BatchScene>& scenes,
                           const std::vector<SceneOutcome>& outcomes,
                           const std::vector<MethodRun>& methods,
                           const Ranking& ranking, const RunLayout& layout,
                           const PairedTests* paired = nullptr);

// Percent-encodes every byte but letters, digits and - . _ ~, for one path
// segment of a link.
std::string EncodePathSegment(const std::string& text);

#endif  // BATCH_REPORT_DATA_H_
