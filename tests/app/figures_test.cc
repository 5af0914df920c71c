// The figures that disparity-eval-batch draws for papers: the files, the
// pixels of their PNG against the data, and the PDF as poppler reads it.

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "batch/figure_data.h"
#include "batch/figure_files.h"
#include "evaluation/error_curve.h"
#include "util/file_util.h"
#include "util/image_util.h"
#include "util/prerequisites.h"
#include "util/process_util.h"

namespace {

const std::string kMethods =
    std::string(DISPARITY_EVAL_SOURCE_DIR) + "/examples/benchmark/methods.tsv";

// The CSV's lines, each split at its commas (no field here is quoted).
std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    std::vector<std::string> fields;
    const std::string line = text.substr(start, end - start);
    size_t from = 0;
    for (size_t comma; (comma = line.find(',', from)) != std::string::npos;
         from = comma + 1) {
      fields.push_back(line.substr(from, comma - from));
    }
    fields.push_back(line.substr(from));
    rows.push_back(fields);
  }
  return rows;
}

// The pixel of a PNG decoded as 8-bit RGB at points (x, y) of its figure.
struct Pixels {
  DecodedPng png;
  const uint8_t* At(double x, double y) const {
    const double scale = kFigureDpi / 72;
    const size_t column = static_cast<size_t>(x * scale);
    const size_t row = static_cast<size_t>(y * scale);
    return &png.bytes[3 * (row * png.width + column)];
  }
  // Whether a pixel within `reach` pixels of (x, y) points is `rgb`.
  bool HasNear(double x, double y, const uint8_t* rgb, int reach) const {
    const double scale = kFigureDpi / 72;
    const long column = static_cast<long>(x * scale);
    const long row = static_cast<long>(y * scale);
    for (long r = row - reach; r <= row + reach; ++r) {
      for (long c = column - reach; c <= column + reach; ++c) {
        if (r < 0 || c < 0 || r >= static_cast<long>(png.height) ||
            c >= static_cast<long>(png.width)) {
          continue;
        }
        const uint8_t* p = &png.bytes[3 * (r * png.width + c)];
        if (std::equal(p, p + 3, rgb)) return true;
      }
    }
    return false;
  }
};

// The value pdfinfo gives for `key`, without the spaces that align it.
std::string InfoValue(const std::string& info, const std::string& key) {
  const size_t at = info.find(key + ":");
  if (at == std::string::npos) return "";
  const size_t start = info.find_first_not_of(' ', at + key.size() + 1);
  return info.substr(start, info.find('\n', start) - start);
}

bool IsBlack(const uint8_t* p) { return p[0] < 60 && p[1] < 60 && p[2] < 60; }
bool IsWhite(const uint8_t* p) {
  return p[0] == 255 && p[1] == 255 && p[2] == 255;
}

class FiguresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, setenv("SOURCE_DATE_EPOCH", "1798675200", 1));
    run_ = RunBatchTool({"--manifest", kMethods, "--figures", figures_});
    unsetenv("SOURCE_DATE_EPOCH");
  }

  ScratchDirectory scratch_;
  std::string figures_ = scratch_.File("figures");
  RunResult run_;
};

TEST_F(FiguresTest, WritesEveryFormatAndSizeOfEachFigureAndItsPoints) {
  ASSERT_EQ(0, run_.exit_status) << run_.standard_error;
  std::vector<std::string> expected;
  for (const char* stem : {"error_curves_non_occluded", "error_curves_all",
                           "scenes_non_occluded_bad_2_0"}) {
    for (const std::string& name : FigureFileNamesOf(stem)) {
      expected.push_back(name);
    }
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, ListDirectory(figures_));
  for (const FigureSize& size : kFigureSizes) {
    SCOPED_TRACE(size.name);
    DecodedPng png;
    ASSERT_TRUE(
        DecodePng(figures_ + "/error_curves_all_" + size.name + ".png", &png));
    EXPECT_EQ(std::lround(size.width * kFigureDpi / 72), png.width);
    EXPECT_EQ(std::lround(size.height * kFigureDpi / 72), png.height);
    const std::string svg = ReadFile(
        figures_ + "/scenes_non_occluded_bad_2_0_" + size.name + ".svg");
    EXPECT_EQ(0u, svg.find("<?xml")) << svg.substr(0, 40);
    EXPECT_NE(std::string::npos, svg.find("</svg>"));
  }
  // The bars' points: each scene's non_occluded.bad_2_0 of both methods.
  const auto bars =
      CsvRows(ReadFile(figures_ + "/scenes_non_occluded_bad_2_0.csv"));
  ASSERT_EQ(4u, bars.size());
  EXPECT_EQ((std::vector<std::string>{"scene", "baseline", "smooth"}), bars[0]);
  EXPECT_EQ("scene1", bars[1][0]);
  EXPECT_EQ("0.028998", bars[1][1].substr(0, 8));
  const auto curves = CsvRows(ReadFile(figures_ + "/error_curves_all.csv"));
  // A header, and the curve's fixed points with those of the default
  // thresholds 0.5, 1, 2 and 4.
  EXPECT_EQ(1 + ErrorCurveErrors().size() + 4, curves.size());
}

// The PNG of the curves against its CSV: the frame where the plot area
// says, and each method's colour on its curve where the data put it.
TEST_F(FiguresTest, ThePngDrawsTheAxesAndCurvesWhereTheDataSay) {
  ASSERT_EQ(0, run_.exit_status) << run_.standard_error;
  const auto rows = CsvRows(ReadFile(figures_ + "/error_curves_all.csv"));
  Figure figure;
  figure.kind = FigureKind::kCurves;
  figure.has_legend = true;
  double lowest = 1, highest = 0;
  for (size_t r = 1; r < rows.size(); ++r) {
    for (size_t m = 1; m < rows[r].size(); ++m) {
      lowest = std::min(lowest, std::stod(rows[r][m]));
      highest = std::max(highest, std::stod(rows[r][m]));
    }
  }
  figure.y = ZoomedAxis(lowest, highest, 0, 1);
  figure.x.low = 0.1;
  figure.x.high = 100;
  figure.x.is_logarithmic = true;
  for (const FigureSize& size : kFigureSizes) {
    SCOPED_TRACE(size.name);
    Pixels pixels;
    ASSERT_TRUE(DecodePng(figures_ + "/error_curves_all_" + size.name + ".png",
                          &pixels.png));
    ASSERT_EQ(PNG_COLOR_TYPE_RGB, pixels.png.color_type);
    const PlotArea area = PlotAreaOf(figure, size);
    const double middle_x = (area.left + area.right) / 2;
    const double middle_y = (area.top + area.bottom) / 2;
    // The frame on all four sides, white just outside it.
    EXPECT_TRUE(IsBlack(pixels.At(area.left, middle_y)));
    EXPECT_TRUE(IsBlack(pixels.At(area.right, middle_y)));
    EXPECT_TRUE(IsBlack(pixels.At(middle_x, area.top)));
    EXPECT_TRUE(IsBlack(pixels.At(middle_x, area.bottom)));
    EXPECT_TRUE(IsWhite(pixels.At(area.right + 3, middle_y)));
    // Every third point of each curve, in its method's colour, where the
    // methods' curves are apart.
    size_t checked = 0;
    for (size_t r = 1; r < rows.size(); r += 3) {
      const double error = std::stod(rows[r][0]);
      const double a = std::stod(rows[r][1]);
      const double b = std::stod(rows[r][2]);
      const double x = PlaceOnAxis(figure.x, error, area.left, area.right);
      if (std::fabs(PlaceOnAxis(figure.y, a, area.bottom, area.top) -
                    PlaceOnAxis(figure.y, b, area.bottom, area.top)) < 4) {
        continue;
      }
      for (size_t m = 0; m < 2; ++m) {
        const double y =
            PlaceOnAxis(figure.y, m ? b : a, area.bottom, area.top);
        EXPECT_TRUE(pixels.HasNear(x, y, kFigureColors[m], 2))
            << "method " << m << " at error " << error;
      }
      ++checked;
    }
    EXPECT_LE(5u, checked);
  }
}

// The PDF: one page of the figure's size in points, the dates of
// SOURCE_DATE_EPOCH, and the axes' labels and methods' names as text.
TEST_F(FiguresTest, ThePdfHasOnePageOfItsSizeAndItsTexts) {
  ASSERT_EQ(0, run_.exit_status) << run_.standard_error;
  if (access("/usr/bin/pdfinfo", X_OK) != 0 ||
      access("/usr/bin/pdftotext", X_OK) != 0) {
    MISSING_PREREQUISITE(
        "no pdfinfo and pdftotext (poppler-utils; scripts/install-deps "
        "installs it)");
  }
  for (const FigureSize& size : kFigureSizes) {
    SCOPED_TRACE(size.name);
    const std::string pdf =
        figures_ + "/error_curves_non_occluded_" + size.name + ".pdf";
    const RunResult info = RunProgram("/usr/bin/pdfinfo", {"-isodates", pdf});
    ASSERT_EQ(0, info.exit_status) << info.standard_error;
    const std::string& out = info.standard_output;
    EXPECT_EQ("1", InfoValue(out, "Pages"));
    std::ostringstream page_size;
    page_size << size.width << " x " << size.height << " pts";
    EXPECT_EQ(page_size.str(), InfoValue(out, "Page size"));
    EXPECT_EQ("2026-12-31T00:00:00Z", InfoValue(out, "CreationDate"));
    EXPECT_EQ("2026-12-31T00:00:00Z", InfoValue(out, "ModDate"));
    const RunResult text = RunProgram("/usr/bin/pdftotext", {pdf, "-"});
    ASSERT_EQ(0, text.exit_status) << text.standard_error;
    for (const char* part :
         {"error x (pixels)", "fraction with error at most x", "baseline",
          "smooth", "0.1", "100"}) {
      EXPECT_NE(std::string::npos, text.standard_output.find(part)) << part;
    }
  }
  // The scenes' names are turned, so their letters come one a line.
  RunResult bars = RunProgram(
      "/usr/bin/pdftotext",
      {"-raw", figures_ + "/scenes_non_occluded_bad_2_0_column.pdf", "-"});
  ASSERT_EQ(0, bars.exit_status) << bars.standard_error;
  std::string& letters = bars.standard_output;
  letters.erase(std::remove(letters.begin(), letters.end(), '\n'),
                letters.end());
  for (const char* part :
       {"non_occluded.bad_2_0", "baseline", "smooth", "scene1", "scene3"}) {
    EXPECT_NE(std::string::npos, letters.find(part)) << part;
  }
}

}  // namespace
