/*
 * Builds a run's figures as plain data, with the geometry, file names and CSV text that go with
 * them. RunFigures makes two figures of error curves and one of bars, with vertical axes from
 * ZoomedAxis, and drops those with nothing to show. A drawing takes its frame from PlotAreaOf and
 * then places values with PlaceOnAxis and bars with BarLeft and BarWidth. A figure's name is also
 * the stem of its files, so the builders and FigureFileNames share the same sources for it.
 */
#include "batch/figure_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "batch/csv_report.h"
#include "batch/number_text.h"
#include "evaluation/error_curve.h"
#include "io/output_path.h"
#include "io/whole_file.h"

namespace {

// Marks a scene for which a method has no outcome: Extend passes over it and ValueText writes it
// as an empty field.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// The margins around the plot, in points: the legend's line above it, the
// tick labels and the vertical axis's label left of it, the tick labels
// and the horizontal axis's label below it (for bars, the scenes' names,
// turned by 45 degrees).
constexpr double kTopWithLegend = 16;
constexpr double kTopWithoutLegend = 7;
constexpr double kLeft = 38;
constexpr double kRight = 8;
constexpr double kCurvesBottom = 26;
constexpr double kBarsBottom = 46;
// The share of a category's width that its bars take.
constexpr double kBarGroupShare = 0.8;

// 1, 2, 2.5 or 5 times a power of ten: the smallest that cuts `span` into
// at most about four steps.
double RoundStep(double span) {
  // `span` must be above 0 for the logarithm. A span of 10 gives raw 2.5 and power 1, so the step
  // is 2.5.
  const double raw = span / 4;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double factor : {1.0, 2.0, 2.5, 5.0}) {
    if (factor * power >= raw) return factor * power;
  }
  // Reached when raw is more than 5 times the power: a span of 0.3 gives raw 0.075 and power 0.01,
  // hence a step of 0.1.
  return 10 * power;
}

// Indexed by the block number, 0 or 1, that RunFigures passes to CurvesFigure.
constexpr const char* kCurveFigureNames[] = {"error_curves_non_occluded",
                                             "error_curves_all"};

// The errors of the curves lie between 0.1 and 100, a decade a tick.
FigureAxis ErrorAxis() {
  // The low end has to stay above 0, since PlaceOnAxis takes its logarithm.
  FigureAxis axis;
  axis.low = 0.1;
  axis.high = 100;
  axis.is_logarithmic = true;
  axis.ticks = {0.1, 1, 10, 100};
  axis.label = "error x (pixels)";
  return axis;
}

// Infinite and NaN values do not stretch the range. If no finite value comes, a range begun as
// infinity to minus infinity stays inverted, which ZoomedAxis recognises.
void Extend(double value, double* lowest, double* highest) {
  if (!std::isfinite(value)) return;
  *lowest = std::min(*lowest, value);
  *highest = std::max(*highest, value);
}

// The curves of one block (0: non-occluded, 1: all) of every method with
// means.
Figure CurvesFigure(const std::vector<MethodRun>& methods, int block,
                    const RunLayout& layout) {
  const bool is_grouped = !layout.blocks.front().group.empty();
  Figure figure;
  figure.kind = FigureKind::kCurves;
  figure.name = kCurveFigureNames[block];
  figure.title = std::string(block == 0 ? "Non-occluded" : "All") +
                 (is_grouped ? ", estimated" : "");
  figure.x = ErrorAxis();
  // The curves' points at the run's thresholds among them; a point off
  // the axis (a threshold of 0, say) is not drawn.
  const std::vector<float> errors = ErrorCurveErrors(layout.metrics.thresholds);
  // Has a flag for every error, in step with a curve's values, while `figure.points` holds just
  // the drawn ones. Filtering both by it keeps each series as long as the points.
  std::vector<bool> is_drawn;
  for (const float error : errors) {
    is_drawn.push_back(error >= figure.x.low && error <= figure.x.high);
    if (is_drawn.back()) figure.points.push_back(error);
  }
  double lowest = std::numeric_limits<double>::infinity();
  double highest = -lowest;
  for (const MethodRun& method : methods) {
    const ErrorCurve& curve =
        block == 0 ? method.means.non_occluded_curve : method.means.all_curve;
    // A curve of another length could not be matched to the errors by index, so its method is left
    // out.
    if (!method.means.has_means || curve.size() != errors.size()) continue;
    FigureSeries series{method.name, {}};
    for (size_t k = 0; k < curve.size(); ++k) {
      if (!is_drawn[k]) continue;
      series.values.push_back(curve[k]);
      Extend(curve[k], &lowest, &highest);
    }
    figure.series.push_back(series);
  }
  // Fractions cannot leave 0 to 1, so the zoom stops there.
  figure.y = ZoomedAxis(lowest, highest, 0, 1);
  figure.y.label = "fraction with error at most x";
  // A single method without a name needs no legend, and PlotAreaOf then gives the plot more
  // height.
  figure.has_legend = methods.size() > 1 || !methods.front().name.empty();
  return figure;
}

// Each scene's value of the ranking's key, a bar per method.
Figure BarsFigure(const std::vector<MethodRun>& methods,
                  const Ranking& ranking) {
  Figure figure;
  figure.kind = FigureKind::kBars;
  const std::string key = BlockKeyName(ranking.by, ranking.layout);
  figure.name = BarsFigureName(ranking.by, ranking.layout);
  figure.title = key + " per scene";
  figure.x.label = "scene";
  // Every method gets a series, even one without any outcome, because the index of a series is
  // also the index into a scene's outcomes.
  for (const MethodRun& method : methods) {
    figure.series.push_back({method.name, {}});
  }
  double lowest = 0;
  double highest = -std::numeric_limits<double>::infinity();
  for (size_t s = 0; s < ranking.scene_names.size(); ++s) {
    const std::vector<const SceneOutcome*>& outcomes =
        ranking.scene_outcomes[s];
    // A scene that no method has an outcome for would leave a gap, so it gets no category.
    if (std::none_of(outcomes.begin(), outcomes.end(),
                     [](const SceneOutcome* o) { return o != nullptr; })) {
      continue;
    }
    figure.categories.push_back(ranking.scene_names[s]);
    for (size_t m = 0; m < figure.series.size(); ++m) {
      // The list of outcomes may be shorter than that of the methods; the rest count as having
      // none.
      const SceneOutcome* outcome = m < outcomes.size() ? outcomes[m] : nullptr;
      const double value =
          outcome ? outcome->blocks[ranking.by.block][ranking.by.metric]
                  : kNoValue;
      // Pushed even when there is no value, so that `values` stays in step with `categories`.
      figure.series[m].values.push_back(value);
      Extend(value, &lowest, &highest);
    }
  }
  // Bars start at 0, so that their lengths compare.
  figure.y = ZoomedAxis(0, highest, 0, std::numeric_limits<double>::infinity());
  figure.y.label = key;
  figure.has_legend = methods.size() > 1 || !methods.front().name.empty();
  return figure;
}

// An infinite value is still written; only NaN becomes an empty field.
std::string ValueText(double value) {
  return std::isnan(value) ? "" : ShortestText(value);
}

}  // namespace

// Vertical places grow downwards: `top` is a small distance from the upper edge, and `bottom` is
// the height less its margin.
PlotArea PlotAreaOf(const Figure& figure, const FigureSize& size) {
  PlotArea area;
  area.left = kLeft;
  area.right = size.width - kRight;
  area.top = figure.has_legend ? kTopWithLegend : kTopWithoutLegend;
  area.bottom =
      size.height -
      (figure.kind == FigureKind::kBars ? kBarsBottom : kCurvesBottom);
  return area;
}

// On the axis from 0.1 to 100, the value 1 lies at (0 + 1) / (2 + 1), a third of the way. `start`
// may be larger than `end`, as for a vertical axis drawn from bottom to top. Values off the axis
// are not clamped, and a logarithmic axis needs a value above 0.
double PlaceOnAxis(const FigureAxis& axis, double value, double start,
                   double end) {
  const double share = axis.is_logarithmic
                           ? (std::log10(value) - std::log10(axis.low)) /
                                 (std::log10(axis.high) - std::log10(axis.low))
                           : (value - axis.low) / (axis.high - axis.low);
  return start + share * (end - start);
}

// Needs at least one category. In an area 100 wide from 38, four categories take 25 each, and
// category 1 has its centre at 38 + 1.5 * 25 = 75.5.
double CategoryCentre(const Figure& figure, const PlotArea& area,
                      size_t category) {
  const double width = (area.right - area.left) / figure.categories.size();
  return area.left + (category + 0.5) * width;
}

// With categories 25 wide and two series, a bar is 0.8 * 25 / 2 = 10 wide. The maximum with 1
// avoids a division by 0 without series.
double BarWidth(const Figure& figure, const PlotArea& area) {
  const double width = (area.right - area.left) / figure.categories.size();
  return kBarGroupShare * width / std::max<size_t>(figure.series.size(), 1);
}

// The group is centred on its category: with the centre at 75.5 and two bars of 10, they begin at
// 65.5 and 75.5.
double BarLeft(const Figure& figure, const PlotArea& area, size_t category,
               size_t s) {
  const double group = BarWidth(figure, area) * figure.series.size();
  return CategoryCentre(figure, area, category) - group / 2 +
         s * BarWidth(figure, area);
}

// Rounds the range outwards to whole steps within `floor` and `ceiling`. For 0.62 to 0.97 within 0
// and 1, the span 0.35 gives a step of 0.1, an axis from 0.6 to 1 and five ticks.
FigureAxis ZoomedAxis(double lowest, double highest, double floor,
                      double ceiling) {
  FigureAxis axis;
  // Written as a negation so that it also catches NaN, besides the inverted range left when there
  // was no finite value.
  if (!(lowest <= highest)) {
    lowest = floor;
    highest = std::min(ceiling, floor + 1);
  }
  // Equal values would give a span of 0, which RoundStep cannot take, so the span is at least
  // 0.004 times the larger of 1 and the highest value's size.
  const double span =
      std::max(highest - lowest, std::max(std::fabs(highest), 1.0) * 0.004);
  const double step = RoundStep(span);
  // Just below and just above: a value on a tick gets a step of room.
  axis.low = std::max(floor, std::floor(lowest / step - 1e-9) * step);
  axis.high = std::min(ceiling, std::ceil(highest / step + 1e-9) * step);
  // If rounding still leaves the low end at or above the lowest value, it moves down one more
  // step, though not past the floor.
  if (axis.low >= lowest && axis.low > floor) {
    axis.low = std::max(floor, axis.low - step);
  }
  // PlaceOnAxis divides by the axis's length, so an empty axis is extended by a step as far as the
  // ceiling allows.
  if (axis.high <= axis.low) axis.high = std::min(ceiling, axis.low + step);
  // The small allowance keeps the last tick when rounding puts it just above the high end.
  for (int i = 0; axis.low + i * step <= axis.high + step * 1e-9; ++i) {
    // Rounded to the step's digits, so 0.30000000000000004 is 0.3.
    const double tick = axis.low + i * step;
    axis.ticks.push_back(std::round(tick / step * 1e6) / 1e6 * step);
  }
  return axis;
}

std::vector<Figure> RunFigures(const std::vector<MethodRun>& methods,
                               const Ranking& ranking,
                               const RunLayout& layout) {
  std::vector<Figure> figures;
  for (int block = 0; block < 2; ++block) {
    Figure figure = CurvesFigure(methods, block, layout);
    // There are no series when no method has means with a usable curve.
    if (!figure.series.empty()) figures.push_back(figure);
  }
  Figure bars = BarsFigure(methods, ranking);
  if (!bars.categories.empty()) figures.push_back(bars);
  return figures;
}

// The key "non_occluded.bad_2_0" gives "scenes_non_occluded_bad_2_0", with no dot left in the
// stem.
std::string BarsFigureName(const BlockKey& by, const RunLayout& layout) {
  std::string stem = BlockKeyName(by, layout);
  std::replace(stem.begin(), stem.end(), '.', '_');
  return "scenes_" + stem;
}

// The format's enum value is the index, so the order of kFigureExtensions has to follow that of
// FigureFormat.
std::string FigureFileName(const std::string& stem, const FigureSize& size,
                           FigureFormat format) {
  return stem + "_" + size.name + kFigureExtensions[static_cast<int>(format)];
}

std::vector<std::string> FigureFileNamesOf(const std::string& stem) {
  std::vector<std::string> names;
  for (const FigureSize& size : kFigureSizes) {
    for (const FigureFormat format : kFigureFormats) {
      names.push_back(FigureFileName(stem, size, format));
    }
  }
  // The data do not depend on size or format, so there is one CSV file per figure.
  names.push_back(stem + ".csv");
  return names;
}

// Lists the files of all three figures, including those that RunFigures would leave out for lack
// of data.
std::vector<std::string> FigureFileNames(const RunLayout& layout,
                                         const BlockKey& by) {
  std::vector<std::string> names;
  for (const std::string& stem :
       {std::string(kCurveFigureNames[0]), std::string(kCurveFigureNames[1]),
        BarsFigureName(by, layout)}) {
    for (const std::string& name : FigureFileNamesOf(stem)) {
      names.push_back(name);
    }
  }
  return names;
}

// Goes on after a failure, so one bad path does not cost the other files. Failed paths are
// appended to what the caller's list already holds.
bool WriteFigureCsvFiles(const std::string& directory,
                         const std::vector<Figure>& figures,
                         std::vector<std::string>* failed_paths) {
  bool is_written = true;
  for (const Figure& figure : figures) {
    const std::string path = JoinOutputPath(directory, figure.name + ".csv");
    if (!WriteWholeFile(path, FigureCsv(figure))) {
      failed_paths->push_back(path);
      is_written = false;
    }
  }
  return is_written;
}

// One line per point or scene and one column per series. Each series must have as many values as
// there are lines, as CurvesFigure and BarsFigure ensure, since they are read by index.
std::string FigureCsv(const Figure& figure) {
  const bool is_curves = figure.kind == FigureKind::kCurves;
  std::string text = is_curves ? "error" : "scene";
  for (const FigureSeries& series : figure.series) {
    // The series of a run without method names still needs a header, and gets "value".
    text += "," + CsvTextField(series.name.empty() ? "value" : series.name);
  }
  text += "\n";
  const size_t count =
      is_curves ? figure.points.size() : figure.categories.size();
  for (size_t i = 0; i < count; ++i) {
    text += is_curves ? ShortestText(figure.points[i])
                      : CsvTextField(figure.categories[i]);
    for (const FigureSeries& series : figure.series) {
      text += "," + ValueText(series.values[i]);
    }
    text += "\n";
  }
  return text;
}
