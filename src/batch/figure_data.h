#ifndef BATCH_FIGURE_DATA_H_
#define BATCH_FIGURE_DATA_H_

#include <cstdint>
#include <string>
#include <vector>

#include "batch/methods.h"
#include "batch/ranking.h"
#include "batch/run_layout.h"

// The figures of a run for papers, as data: what each draws, where on the
// page, and the CSV of its points. Drawing them (figure_files.h) only
// follows these numbers, so the tests can tell where a point must be.

// The colours of the methods, in order: Okabe and Ito's palette for
// colour-blind readers ("Color Universal Design", 2008) without its yellow,
// which is too light on white, and with black last. Three bytes each.
constexpr int kFigureColorCount = 7;
constexpr uint8_t kFigureColors[kFigureColorCount][3] = {
    {0x00, 0x72, 0xb2},   // blue
    {0xd5, 0x5e, 0x00},   // vermillion
    {0x00, 0x9e, 0x73},   // bluish green
    {0xcc, 0x79, 0xa7},   // reddish purple
    {0xe6, 0x9f, 0x00},   // orange
    {0x56, 0xb4, 0xe9},   // sky blue
    {0x00, 0x00, 0x00}};  // black

// A figure's size in points (1/72 in): one column of a two-column paper,
// 3.4 in wide, and the width of the page, 7 in. The PNG has kFigureDpi
// pixels per inch.
struct FigureSize {
  const char* name;  // in the file names: "column", "wide"
  double width;
  double height;
};
constexpr FigureSize kFigureSizes[] = {{"column", 244.8, 172.8},
                                       {"wide", 504, 216}};
constexpr double kFigureDpi = 300;

// An axis: its ends, the values of its ticks (each labelled) and its
// label. A logarithmic axis places log10 of its values.
struct FigureAxis {
  double low = 0;
  double high = 1;
  bool is_logarithmic = false;
  std::vector<double> ticks;
  std::string label;
};

// One method's values: at each point of the figure's `points` (a curve),
// or per category (a bar chart); NaN where the method has none.
struct FigureSeries {
  std::string name;
  std::vector<double> values;
};

enum class FigureKind { kCurves, kBars };

struct Figure {
  std::string name;  // the files' stem, "error_curves_all"
  FigureKind kind = FigureKind::kCurves;
  std::string title;
  FigureAxis x;
  FigureAxis y;
  std::vector<double> points;           // the curves' x values
  std::vector<std::string> categories;  // the bars' scenes
  std::vector<FigureSeries> series;     // a method each, in run order
  // Whether the series are told apart by a legend (several methods, or one
  // with a name).
  bool has_legend = false;
};

// The plot's rectangle inside a figure of `size`, in points from the top
// left corner: the margins hold the title, the legend, the tick labels and
// the axes' labels.
struct PlotArea {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};
PlotArea PlotAreaOf(const Figure& figure, const FigureSize& size);

// Where value `value` of `axis` falls between `start` (the axis's low end)
// and `end` (its high end), in points.
double PlaceOnAxis(const FigureAxis& axis, double value, double start,
                   double end);

// The centre of category `category` on a bar chart's horizontal axis, and
// the width and left edge of series `s`'s bar in it, in points.
double CategoryCentre(const Figure& figure, const PlotArea& area,
                      size_t category);
double BarWidth(const Figure& figure, const PlotArea& area);
double BarLeft(const Figure& figure, const PlotArea& area, size_t category,
               size_t s);

// An axis from just below `lowest` to just above `highest`, on ticks of a
// round step (1, 2, 2.5 or 5 times a power of ten, about four of them),
// kept within [floor, ceiling]. The report's curves follow the same rule.
FigureAxis ZoomedAxis(double lowest, double highest, double floor,
                      double ceiling);

// The figures of a run: the benchmark's error curves of each block that
// has them (the reconstruction as read: "non_occluded" and "all"), every
// method with means as a series, and a bar chart of each scene's value of
// the ranking's key, the methods side by side. Methods without means and
// scenes without any evaluated method are left out; so is a figure with
// nothing to draw.
std::vector<Figure> RunFigures(const std::vector<MethodRun>& methods,
                               const Ranking& ranking, const RunLayout& layout);

// The formats each figure is drawn in, and their files' extensions.
enum class FigureFormat { kPdf, kSvg, kPng };
constexpr FigureFormat kFigureFormats[] = {
    FigureFormat::kPdf, FigureFormat::kSvg, FigureFormat::kPng};
constexpr const char* kFigureExtensions[] = {".pdf", ".svg", ".png"};

// "STEM_SIZE.EXT": the file of a figure drawn at `size` in `format`.
std::string FigureFileName(const std::string& stem, const FigureSize& size,
                           FigureFormat format);

// The stem of the bar chart's files: "scenes_" and the key, its dots
// turned to "_" ("scenes_non_occluded_bad_2_0").
std::string BarsFigureName(const BlockKey& by, const RunLayout& layout);

// Every file the figures of a run with `layout`, ranked by `by`, may
// write, by name: for each figure and size STEM_SIZE.pdf, .svg and .png,
// and STEM.csv.
std::vector<std::string> FigureFileNames(const RunLayout& layout,
                                         const BlockKey& by);

// The file names of one figure, as FigureFileNames lists them.
std::vector<std::string> FigureFileNamesOf(const std::string& stem);

// Writes STEM.csv of each figure (FigureCsv) whole into `directory`, which
// must exist. Every file is attempted; returns false when any failed, with
// its path appended to `failed_paths`.
bool WriteFigureCsvFiles(const std::string& directory,
                         const std::vector<Figure>& figures,
                         std::vector<std::string>* failed_paths);

// The points of `figure` as CSV: a header line ("error" or "scene", then
// the series' names) and a line per point or category; numbers read back
// to the same double, "inf" for infinity, empty where a series has none.
std::string FigureCsv(const Figure& figure);

#endif  // BATCH_FIGURE_DATA_H_
