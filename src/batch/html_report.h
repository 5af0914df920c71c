#ifndef BATCH_HTML_REPORT_H_
#define BATCH_HTML_REPORT_H_

#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/methods.h"
#include "batch/paired_tests.h"
#include "batch/ranking.h"
#include "batch/report_data.h"
#include "batch/scene_list.h"
#include "batch/weighted_means.h"
#include "visualization/color_maps.h"

// What the report says about its run besides the numbers.
struct ReportInfo {
  std::string title = "disparity-eval report";
  std::string version;  // the tool's, shown when not empty
  std::string date;     // of the run, shown as given when not empty
  // The blocks and keys of the outcomes, whose metrics give their images.
  RunLayout layout = DefaultLayout();
  BlockKey rank_by = DefaultRankKey(DefaultLayout());
  // With several methods, the paired tests shown under the ranking; null
  // for none.
  const PairedTests* paired = nullptr;
  // The colours the disparities were drawn with, for the legend.
  ColorMap color_map = ColorMap::kClassic;
};

// The name of the report's page in its folder.
constexpr char kReportPageName[] = "index.html";

// Writes `directory`/index.html (kReportPageName): one page that works
// offline, with no script, style sheet or font from elsewhere. The page
// holds the title, a subtitle (the methods, the tool's version, the date),
// when a scene failed or an image could not be written a banner that says
// how many (the scene's section is marked, and says which files), one copy
// of each
// colour scale and label legend, and the data of every scene (see
// ReportDataJson), from which its script builds the rest: with several
// methods the ranking; the summary table of the layout's fields and of
// every key of the blocks chosen on the page, at first the first two (a
// row per scene, or per scene and method grouped by scene, with the
// weighted means and failed scenes with their messages; sortable by a
// click on a column header, or on opening by "#sort=KEY" or "#sort=-KEY"
// in the address, which shows the block of KEY; keys' columns can be
// hidden; the worst value of each column marked, or with several methods
// the best of each scene; the ranking follows the blocks chosen); the
// error curves of the benchmark; and a section per evaluated scene with
// the numbers of every block, its fields, its curves and its images from
// `directory`/SCENE/ (or SCENE/METHOD/), shown as thumbnails where the
// images are wide and loaded only near the screen.
//
// Every text from outside is escaped and every link percent-encoded. The
// page is written whole (see OpenWholeFile): a page of the same name stays
// as it was until the new one replaces it. Returns false when the page
// cannot be written.
bool WriteMethodsHtmlReport(const std::string& directory,
                            const std::vector<BatchScene>& scenes,
                            const std::vector<SceneOutcome>& outcomes,
                            const std::vector<MethodRun>& methods,
                            const ReportInfo& info);

// The report of a run of one method, with the default title.
bool WriteHtmlReport(const std::string& directory,
                     const std::vector<BatchScene>& scenes,
                     const std::vector<SceneOutcome>& outcomes,
                     const WeightedMeans& means);

#endif  // BATCH_HTML_REPORT_H_
