#ifndef BATCH_FIGURE_FILES_H_
#define BATCH_FIGURE_FILES_H_

#include <string>
#include <vector>

#include "batch/figure_data.h"

// Draws every figure with cairo, in the font DejaVu Sans, at each size of
// kFigureSizes, as PDF, SVG and PNG (kFigureDpi pixels per inch): the
// files FigureFileNamesOf names but the CSV (WriteFigureCsvFiles), in
// `directory`, which must exist. Each file is written whole (see
// WriteWholeFile). The PDF files' dates are `pdf_date` (ISO 8601,
// "2026-12-31T00:00:00Z") when it is not empty, else cairo's, the time of
// writing. Every file is attempted; returns false when any failed, with
// its path appended to `failed_paths`.
bool WriteFigureFiles(const std::string& directory,
                      const std::vector<Figure>& figures,
                      const std::string& pdf_date,
                      std::vector<std::string>* failed_paths);

// The bytes of `figure` drawn at `size` in `format`; false when cairo
// fails.
bool DrawFigure(const Figure& figure, const FigureSize& size,
                FigureFormat format, const std::string& pdf_date,
                std::string* bytes);

#endif  // BATCH_FIGURE_FILES_H_
