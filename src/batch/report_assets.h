#ifndef BATCH_REPORT_ASSETS_H_
#define BATCH_REPORT_ASSETS_H_

// The report page's style sheet and script: the bytes of report.css and
// report.js beside this header, which the build turns into these constants
// (cmake/embed_text.cmake). Each ends in a NUL.
//
// The script sorts the summary table by a click on a column header, or on
// opening by "#sort=KEY" ("-" first for descending), keeping failed scenes
// below the others; choosing a threshold swaps a scene's bad-pixel image
// for the file that the chosen option's value names.
extern const char kReportStyle[];
extern const char kReportScript[];

#endif  // BATCH_REPORT_ASSETS_H_
