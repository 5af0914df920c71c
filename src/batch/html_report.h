#ifndef BATCH_HTML_REPORT_H_
#define BATCH_HTML_REPORT_H_

#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/scene_list.h"
#include "batch/weighted_means.h"

// Writes `directory`/index.html: one page that works offline, with no
// script, style sheet or font from elsewhere. It holds a summary table (a
// row per scene with its weight and the main metrics of both blocks, the
// weighted means, failed scenes with their messages; sortable by a click on
// a column header, or on opening by "#sort=KEY" or "#sort=-KEY" in the
// address; the worst value of each column marked), a legend (the colour
// map, the label colours, the error scales), and a section per evaluated
// scene with every image of kSceneImages, which `directory`/SCENE/ holds:
// the report's own (the ground truth) first, then the others in the order
// of the table, the bad-pixel images as one figure whose threshold the page
// chooses.
//
// Every text from outside is escaped and every link percent-encoded. The
// page is written whole (see OpenWholeFile): a page of the same name stays
// as it was until the new one replaces it. Returns false when the page
// cannot be written.
bool WriteHtmlReport(const std::string& directory,
                     const std::vector<BatchScene>& scenes,
                     const std::vector<SceneOutcome>& outcomes,
                     const WeightedMeans& means);

// Percent-encodes every byte but letters, digits and - . _ ~, for one path
// segment of a link.
std::string EncodePathSegment(const std::string& text);

#endif  // BATCH_HTML_REPORT_H_
