/*
 * Renders figures to PDF, SVG and PNG bytes with cairo and stores each result as a file.
 * WriteFigureFiles goes through figures, sizes and formats. For each combination DrawFigure
 * creates a surface, has Draw paint on it and gathers the encoded bytes in a string, which is
 * written to disk if drawing succeeded. Positions are in points from the top left corner, so the
 * same drawing code serves the three formats, and the PNG differs by a scale set beforehand. The
 * helpers share the cairo context's state (colour, font size, line width, clip), so each sets what
 * it needs before it draws.
 */
#include "batch/figure_files.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <cmath>
#include <sstream>

#include "io/output_path.h"
#include "io/whole_file.h"

namespace {

constexpr char kFont[] = "DejaVu Sans";
constexpr double kTickFontSize = 7;
constexpr double kLabelFontSize = 7.5;
constexpr double kLineWidth = 1.2;
// With more scenes than this their names would run into each other.
constexpr size_t kMostNamedCategories = 40;

// Appends what cairo writes to the string it is given.
cairo_status_t AppendBytes(void* closure, const unsigned char* data,
                           unsigned int length) {
  // Cairo may deliver a document in many pieces, so each is added to the end. `closure` is the
  // string given to CreateSurface or to the PNG writer, and it must live until the surface is
  // finished.
  static_cast<std::string*>(closure)->append(
      reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Cairo takes channels from 0 to 1, so a byte of 0xd5 (213) becomes about 0.835.
void SetColor(cairo_t* cr, const uint8_t* rgb) {
  cairo_set_source_rgb(cr, rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0);
}

// The colours repeat after seven series: series 7 gets the colour of series 0. Curves, bars and
// legend all ask here with the same index, which keeps them matched.
const uint8_t* SeriesColor(size_t s) {
  return kFigureColors[s % kFigureColorCount];
}

// A tick's label: the shortest of up to four significant digits.
std::string TickText(double value) {
  std::ostringstream text;
  // The default float format drops trailing zeros and turns to an exponent from 10000 on: 0.5
  // gives "0.5", 2000 gives "2000" and 20000 gives "2e+04".
  text.precision(4);
  text << value;
  return text.str();
}

// Draws `text` with its anchor at (x, y): `align` 0 puts its left end
// there, 0.5 its middle, 1 its right end; the baseline is lowered by
// `drop` times the text's height.
void DrawText(cairo_t* cr, const std::string& text, double x, double y,
              double align, double drop) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  // `y_bearing` is negative for text that rises above its baseline, so its negation is that
  // height. A `drop` of 0 leaves the baseline at y, 0.5 centres the text on y and 1 hangs it below
  // y.
  cairo_move_to(cr, x - align * extents.x_advance,
                y + drop * -extents.y_bearing);
  cairo_show_text(cr, text.c_str());
}

// Cairo's y grows downwards, so the axis starts at the area's bottom and ends at its top, which
// puts larger values higher.
double Y(const Figure& figure, const PlotArea& area, double value) {
  return PlaceOnAxis(figure.y, value, area.bottom, area.top);
}

void DrawGridAndTicks(cairo_t* cr, const Figure& figure, const PlotArea& area) {
  cairo_set_font_size(cr, kTickFontSize);
  cairo_set_line_width(cr, 0.4);
  for (const double tick : figure.y.ticks) {
    const double y = Y(figure, area, tick);
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_move_to(cr, area.left, y);
    cairo_line_to(cr, area.right, y);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // The label is right-aligned, ends 3 points left of the plot and is centred on its grid line.
    DrawText(cr, TickText(tick), area.left - 3, y, 1, 0.5);
  }
  // A bar chart has categories instead of x ticks, and DrawCategories names them.
  if (figure.kind != FigureKind::kCurves) return;
  for (const double tick : figure.x.ticks) {
    const double x = PlaceOnAxis(figure.x, tick, area.left, area.right);
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_move_to(cr, x, area.top);
    cairo_line_to(cr, x, area.bottom);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    DrawText(cr, TickText(tick), x, area.bottom + 3, 0.5, 1);
  }
}

void DrawFrameAndLabels(cairo_t* cr, const Figure& figure, const PlotArea& area,
                        const FigureSize& size) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 0.6);
  cairo_rectangle(cr, area.left, area.top, area.right - area.left,
                  area.bottom - area.top);
  cairo_stroke(cr);
  cairo_set_font_size(cr, kLabelFontSize);
  DrawText(cr, figure.x.label, (area.left + area.right) / 2, size.height - 3,
           0.5, 0);
  cairo_save(cr);
  // Moving the origin before turning makes the label rotate about its own centre, a quarter turn
  // anticlockwise, so it reads upwards. The restore matters because the legend is drawn next with
  // the same context.
  cairo_translate(cr, 9, (area.top + area.bottom) / 2);
  cairo_rotate(cr, -M_PI / 2);
  DrawText(cr, figure.y.label, 0, 0, 0.5, 0);
  cairo_restore(cr);
}

// The methods' names and colours on one line above the plot.
void DrawLegend(cairo_t* cr, const Figure& figure, const PlotArea& area) {
  if (!figure.has_legend) return;
  cairo_set_font_size(cr, kTickFontSize);
  double x = area.left;
  const double y = area.top - 5;
  for (size_t s = 0; s < figure.series.size(); ++s) {
    SetColor(cr, SeriesColor(s));
    if (figure.kind == FigureKind::kCurves) {
      cairo_set_line_width(cr, kLineWidth);
      cairo_move_to(cr, x, y - 2.5);
      cairo_line_to(cr, x + 10, y - 2.5);
      cairo_stroke(cr);
    } else {
      cairo_rectangle(cr, x + 2, y - 6, 6, 6);
      cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    DrawText(cr, figure.series[s].name, x + 13, y, 0, 0);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, figure.series[s].name.c_str(), &extents);
    // Entries run left to right: 13 points for the mark and its gap, the name, then 10 points of
    // space. A name 40 points wide puts the next entry 63 points further on.
    x += 13 + extents.x_advance + 10;
  }
}

void DrawCurves(cairo_t* cr, const Figure& figure, const PlotArea& area) {
  cairo_set_line_width(cr, kLineWidth);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (size_t s = 0; s < figure.series.size(); ++s) {
    SetColor(cr, SeriesColor(s));
    // True while the current point has a drawn neighbour to its left. A NaN or infinite value ends
    // the piece, so the values 1, 2, NaN, 4, 5 give two separate lines rather than one bridging
    // the gap.
    bool is_drawing = false;
    for (size_t i = 0; i < figure.points.size(); ++i) {
      const double value = figure.series[s].values[i];
      if (!std::isfinite(value)) {
        is_drawing = false;
        continue;
      }
      const double x =
          PlaceOnAxis(figure.x, figure.points[i], area.left, area.right);
      if (is_drawing) {
        cairo_line_to(cr, x, Y(figure, area, value));
      } else {
        cairo_move_to(cr, x, Y(figure, area, value));
      }
      is_drawing = true;
    }
    // One stroke paints all the pieces of this series and clears the path, so the next series
    // doesn't redraw them in its own colour.
    cairo_stroke(cr);
  }
}

// A bar per method and scene; an infinite value reaches the top.
void DrawBars(cairo_t* cr, const Figure& figure, const PlotArea& area) {
  const double width = BarWidth(figure, area);
  for (size_t c = 0; c < figure.categories.size(); ++c) {
    for (size_t s = 0; s < figure.series.size(); ++s) {
      const double value = figure.series[s].values[c];
      // The missing bar's place stays empty, because BarLeft places the others by series index and
      // not by how many were drawn.
      if (std::isnan(value)) continue;
      const double top = std::isinf(value) ? area.top : Y(figure, area, value);
      SetColor(cr, SeriesColor(s));
      cairo_rectangle(cr, BarLeft(figure, area, c, s), top, width,
                      area.bottom - top);
      cairo_fill(cr);
    }
  }
}

// The scenes' names below their bars, turned by 45 degrees.
void DrawCategories(cairo_t* cr, const Figure& figure, const PlotArea& area) {
  if (figure.categories.size() > kMostNamedCategories) return;
  cairo_set_font_size(cr, kTickFontSize);
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (size_t c = 0; c < figure.categories.size(); ++c) {
    cairo_save(cr);
    cairo_translate(cr, CategoryCentre(figure, area, c), area.bottom + 3);
    cairo_rotate(cr, -M_PI / 4);
    // Aligned by its right end, the name rises from the lower left and ends under the middle of
    // its bars.
    DrawText(cr, figure.categories[c], 0, 0, 1, 0.5);
    cairo_restore(cr);
  }
}

// Later steps cover earlier ones: white ground, grid, data, then frame and legend. The font face
// chosen here holds for all the text that follows.
void Draw(cairo_t* cr, const Figure& figure, const FigureSize& size) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL,
                         CAIRO_FONT_WEIGHT_NORMAL);
  const PlotArea area = PlotAreaOf(figure, size);
  DrawGridAndTicks(cr, figure, area);
  // The clip cuts off curves and bars that leave the plot's rectangle. Restoring lifts it again,
  // without which the scene names, axis labels and legend in the margins would not show.
  cairo_save(cr);
  cairo_rectangle(cr, area.left, area.top, area.right - area.left,
                  area.bottom - area.top);
  cairo_clip(cr);
  if (figure.kind == FigureKind::kCurves) {
    DrawCurves(cr, figure, area);
  } else {
    DrawBars(cr, figure, area);
  }
  cairo_restore(cr);
  if (figure.kind == FigureKind::kBars) DrawCategories(cr, figure, area);
  DrawFrameAndLabels(cr, figure, area, size);
  DrawLegend(cr, figure, area);
}

// The PDF and SVG surfaces take their size in points and stream into `bytes` themselves. The PNG's
// image surface takes whole pixels and just holds them: 244.8 by 172.8 points at 300 pixels per
// inch is 1020 by 720. Rounding keeps a product slightly below a whole number from losing a pixel.
cairo_surface_t* CreateSurface(const FigureSize& size, FigureFormat format,
                               std::string* bytes) {
  switch (format) {
    case FigureFormat::kPdf:
      return cairo_pdf_surface_create_for_stream(AppendBytes, bytes, size.width,
                                                 size.height);
    case FigureFormat::kSvg:
      return cairo_svg_surface_create_for_stream(AppendBytes, bytes, size.width,
                                                 size.height);
    case FigureFormat::kPng:
      return cairo_image_surface_create(
          CAIRO_FORMAT_RGB24,
          static_cast<int>(std::lround(size.width * kFigureDpi / 72)),
          static_cast<int>(std::lround(size.height * kFigureDpi / 72)));
  }
  return nullptr;
}

}  // namespace

bool DrawFigure(const Figure& figure, const FigureSize& size,
                FigureFormat format, const std::string& pdf_date,
                std::string* bytes) {
  // The caller reuses one string for many files, so the previous file's bytes must go first.
  bytes->clear();
  cairo_surface_t* surface = CreateSurface(size, format, bytes);
  if (format == FigureFormat::kPdf) {
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE,
                                   figure.title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR,
                                   "disparity-eval-batch");
    if (!pdf_date.empty()) {
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE,
                                     pdf_date.c_str());
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_MOD_DATE,
                                     pdf_date.c_str());
    }
  }
  cairo_t* cr = cairo_create(surface);
  // From here one unit is a point on the PNG too: 300 / 72 is about 4.17 pixels, so a curve 1.2
  // points wide is 5 pixels wide.
  if (format == FigureFormat::kPng)
    cairo_scale(cr, kFigureDpi / 72, kFigureDpi / 72);
  Draw(cr, figure, size);
  // A cairo context keeps its first error and ignores later drawing, so one check covers all of
  // Draw. It must come before the context is destroyed.
  const bool is_drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  if (format == FigureFormat::kPng && is_drawn) {
    cairo_surface_write_to_png_stream(surface, AppendBytes, bytes);
  }
  // Finishing makes the PDF and SVG surfaces write what they still hold into `bytes`, so the
  // status and the emptiness test come after it. The PNG is encoded before it, while the pixels
  // can still be read.
  cairo_surface_finish(surface);
  const bool is_finished =
      cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return is_drawn && is_finished && !bytes->empty();
}

bool WriteFigureFiles(const std::string& directory,
                      const std::vector<Figure>& figures,
                      const std::string& pdf_date,
                      std::vector<std::string>* failed_paths) {
  bool is_written = true;
  std::string bytes;
  for (const Figure& figure : figures) {
    for (const FigureSize& size : kFigureSizes) {
      for (const FigureFormat format : kFigureFormats) {
        const std::string path = JoinOutputPath(
            directory, FigureFileName(figure.name, size, format));
        // When drawing fails the write is skipped, so incomplete bytes do not reach the disk, and
        // the loop goes on with the next file.
        if (!DrawFigure(figure, size, format, pdf_date, &bytes) ||
            !WriteWholeFile(path, bytes)) {
          failed_paths->push_back(path);
          is_written = false;
        }
      }
    }
  }
  return is_written;
}
