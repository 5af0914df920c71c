#include "batch/figure_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "batch/methods.h"
#include "batch/ranking.h"
#include "evaluation/error_curve.h"
#include "evaluation/metric_fields.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(ZoomedAxisTest, StartsJustBelowAndEndsJustAboveOnRoundTicks) {
  struct Case {
    const char* name;
    double lowest, highest, floor, ceiling;
    std::vector<double> ticks;  // the first and last are the ends
  };
  const Case kCases[] = {
      // A span of 0.08 (a little more, in doubles) in about four steps:
      // 0.025.
      {"between ticks", 0.83, 0.91, 0, 1, {0.825, 0.85, 0.875, 0.9, 0.925}},
      // Values on ticks get a step of room: 0.1 in steps of 0.025.
      {"on ticks",
       0.8,
       0.9,
       0,
       1,
       {0.775, 0.8, 0.825, 0.85, 0.875, 0.9, 0.925}},
      {"down to the floor", 0.2, 1, 0, 1, {0, 0.2, 0.4, 0.6, 0.8, 1}},
      {"bars from 0", 0, 0.0281, 0, kInfinity, {0, 0.01, 0.02, 0.03}},
      // At least 0.4 % of the value's size: steps of 0.001.
      {"one value", 0.5, 0.5, 0, 1, {0.499, 0.5, 0.501}},
      {"nothing at all", kInfinity, -kInfinity, 0, 1, {0, 0.25, 0.5, 0.75, 1}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const FigureAxis axis = ZoomedAxis(c.lowest, c.highest, c.floor, c.ceiling);
    ASSERT_EQ(c.ticks.size(), axis.ticks.size());
    for (size_t i = 0; i < c.ticks.size(); ++i) {
      EXPECT_NEAR(c.ticks[i], axis.ticks[i], 1e-12) << i;
    }
    EXPECT_NEAR(c.ticks.front(), axis.low, 1e-12);
    EXPECT_NEAR(c.ticks.back(), axis.high, 1e-12);
  }
}

TEST(PlaceOnAxisTest, PlacesLinearAndLogarithmicValues) {
  FigureAxis linear;
  linear.low = 0.5;
  linear.high = 1;
  EXPECT_DOUBLE_EQ(150, PlaceOnAxis(linear, 0.75, 100, 200));
  // Upwards on a page is towards smaller numbers.
  EXPECT_DOUBLE_EQ(20, PlaceOnAxis(linear, 1, 120, 20));
  FigureAxis logarithmic;
  logarithmic.low = 0.1;
  logarithmic.high = 100;
  logarithmic.is_logarithmic = true;
  // 1 is a third of the way from 0.1 to 100 in decades.
  EXPECT_DOUBLE_EQ(100, PlaceOnAxis(logarithmic, 1, 0, 300));
}

// Two methods on three scenes: b fails on s2 and nobody is evaluated on
// s3, so the bars have two scenes and a gap; the curves are the means'.
struct TwoMethods {
  std::vector<BatchScene> scenes;
  std::vector<SceneOutcome> outcomes;
  std::vector<MethodRun> methods;
  Ranking ranking;

  TwoMethods() {
    const char* names[] = {"s1", "s2", "s3"};
    for (const char* name : names) {
      for (const char* method : {"a", "b,c"}) {
        BatchScene scene;
        scene.name = name;
        scene.method = method;
        scenes.push_back(scene);
        SceneOutcome outcome;
        const bool is_evaluated =
            scene.name == "s1" || (scene.name == "s2" && scene.method == "a");
        outcome.is_evaluated = is_evaluated;
        if (is_evaluated) {
          const double value = scene.method == "a" ? 0.25 : 0.5;
          outcome.blocks.assign(2, MetricValues(kMetricCount, value));
          outcome.non_occluded_curve.assign(
              ErrorCurveErrors(MetricOptions().thresholds).size(), value + 0.5);
          outcome.all_curve.assign(
              ErrorCurveErrors(MetricOptions().thresholds).size(), value);
        }
        outcomes.push_back(outcome);
      }
    }
    methods = SplitByMethod(scenes, outcomes);
    ranking =
        RankMethods(methods, DefaultLayout(), DefaultRankKey(DefaultLayout()));
  }
};

TEST(RunFiguresTest, CurvesOfTheMeansAndBarsOfTheScenesEvaluated) {
  const TwoMethods run;
  const std::vector<Figure> figures =
      RunFigures(run.methods, run.ranking, DefaultLayout());
  ASSERT_EQ(3u, figures.size());
  EXPECT_EQ("error_curves_non_occluded", figures[0].name);
  EXPECT_EQ("error_curves_all", figures[1].name);
  EXPECT_EQ("scenes_non_occluded_bad_2_0", figures[2].name);
  for (const Figure& figure : figures) {
    SCOPED_TRACE(figure.name);
    ASSERT_EQ(2u, figure.series.size());
    EXPECT_EQ("a", figure.series[0].name);
    EXPECT_EQ("b,c", figure.series[1].name);
    EXPECT_TRUE(figure.has_legend);
  }
  // a's mean over s1 and s2 is 0.25 (+ 0.5 non-occluded), b's 0.5 (+ 0.5).
  EXPECT_EQ(std::vector<double>(
                ErrorCurveErrors(MetricOptions().thresholds).size(), 0.75),
            figures[0].series[0].values);
  EXPECT_EQ(std::vector<double>(
                ErrorCurveErrors(MetricOptions().thresholds).size(), 0.5),
            figures[1].series[1].values);
  // From 0.75 to 1 in steps of 0.1.
  EXPECT_NEAR(0.7, figures[0].y.low, 1e-12);
  EXPECT_NEAR(1, figures[0].y.high, 1e-12);
  const Figure& bars = figures[2];
  EXPECT_EQ((std::vector<std::string>{"s1", "s2"}), bars.categories);
  EXPECT_EQ(0.25, bars.series[0].values[1]);
  EXPECT_TRUE(std::isnan(bars.series[1].values[1]));
  EXPECT_EQ(0, bars.y.low);
  // Up to 0.5 in steps of 0.2, and a step of room above it.
  EXPECT_NEAR(0.6, bars.y.high, 1e-12);
  EXPECT_EQ("scene,a,\"b,c\"\ns1,0.25,0.5\ns2,0.25,\n", FigureCsv(bars));
  const std::string curve = FigureCsv(figures[1]);
  EXPECT_EQ("error,a,\"b,c\"\n0.1093749925494194,0.25,0.5\n",
            curve.substr(0, curve.find('\n', curve.find('\n') + 1) + 1));
}

TEST(RunFiguresTest, NamesEveryFileOfEachFigure) {
  const std::vector<std::string> names =
      FigureFileNames(DefaultLayout(), DefaultRankKey(DefaultLayout()));
  ASSERT_EQ(3u * 7, names.size());
  EXPECT_EQ((std::vector<std::string>{
                "error_curves_all_column.pdf", "error_curves_all_column.svg",
                "error_curves_all_column.png", "error_curves_all_wide.pdf",
                "error_curves_all_wide.svg", "error_curves_all_wide.png",
                "error_curves_all.csv"}),
            std::vector<std::string>(names.begin() + 7, names.begin() + 14));
  EXPECT_EQ("scenes_non_occluded_bad_2_0.csv", names.back());
}

// Bars share a category's width in order, centred on it.
TEST(PlotAreaOfTest, BarsSitSideBySideInTheirScene) {
  const TwoMethods run;
  const Figure bars = RunFigures(run.methods, run.ranking, DefaultLayout())[2];
  const PlotArea area = PlotAreaOf(bars, kFigureSizes[0]);
  EXPECT_LT(area.left, area.right);
  EXPECT_LT(area.top, area.bottom);
  EXPECT_LE(area.right, kFigureSizes[0].width);
  EXPECT_LE(area.bottom, kFigureSizes[0].height);
  const double width = BarWidth(bars, area);
  EXPECT_DOUBLE_EQ(BarLeft(bars, area, 1, 0) + width,
                   BarLeft(bars, area, 1, 1));
  EXPECT_DOUBLE_EQ(CategoryCentre(bars, area, 1), BarLeft(bars, area, 1, 1));
  EXPECT_LT(BarLeft(bars, area, 0, 1) + width, BarLeft(bars, area, 1, 0));
}

}  // namespace
