#include "batch/html_report.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "batch/number_text.h"
#include "batch/report_assets.h"
#include "evaluation/result_report.h"
#include "io/output_path.h"
#include "visualization/bad_pixel_images.h"
#include "visualization/error_images.h"
#include "visualization/reconstruction_image.h"
#include "visualization/scene_images.h"

namespace {

// The summary table has, for each block, a column per main metric.
struct Block {
  const char* id;  // the prefix of the column keys of "#sort="
  const char* heading;
  EvaluationResult SceneOutcome::*result;
  EvaluationResult WeightedMeans::*mean;
};

struct Metric {
  const char* key;
  double EvaluationResult::*field;
  bool is_higher_better;
};

const Block kBlocks[] = {
    {"non_occluded", "Non-occluded", &SceneOutcome::non_occluded,
     &WeightedMeans::non_occluded},
    {"all", "All", &SceneOutcome::all, &WeightedMeans::all},
};

const Metric kMetrics[] = {
    {"coverage", &EvaluationResult::coverage, true},
    {"bad_1_0", &EvaluationResult::bad_1_0, false},
    {"bad_2_0", &EvaluationResult::bad_2_0, false},
    {"avgerr", &EvaluationResult::avgerr, false},
    {"rms", &EvaluationResult::rms, false},
    {"a90", &EvaluationResult::a90, false},
};

struct Column {
  const Block* block;
  const Metric* metric;
  std::string Key() const { return std::string(block->id) + "_" + metric->key; }
  double Of(const SceneOutcome& outcome) const {
    return outcome.*block->result.*metric->field;
  }
  double Of(const WeightedMeans& means) const {
    return means.*block->mean.*metric->field;
  }
};

std::vector<Column> Columns() {
  std::vector<Column> columns;
  for (const Block& block : kBlocks) {
    for (const Metric& metric : kMetrics) columns.push_back({&block, &metric});
  }
  return columns;
}

std::string DisplayNumber(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// A number for the sorting script, which reads Infinity but not inf.
std::string DataNumber(double value) {
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return ShortestText(value);
}

// The worst value of a column over the evaluated scenes.
double WorstValue(const Column& column,
                  const std::vector<SceneOutcome>& outcomes) {
  bool has_value = false;
  double worst = 0;
  for (const SceneOutcome& outcome : outcomes) {
    if (!outcome.is_evaluated) continue;
    const double value = column.Of(outcome);
    const bool is_worse =
        column.metric->is_higher_better ? value < worst : value > worst;
    if (!has_value || is_worse) worst = value;
    has_value = true;
  }
  return worst;
}

void WriteSummaryHead(const std::vector<Column>& columns, std::ostream& out) {
  out << "<table id=\"summary\"><thead><tr>"
      << "<th rowspan=\"2\" data-key=\"scene\">Scene</th>"
      << "<th rowspan=\"2\" data-key=\"weight\">Weight</th>";
  for (const Block& block : kBlocks) {
    out << "<th colspan=\"" << std::size(kMetrics) << "\">" << block.heading
        << "</th>";
  }
  out << "</tr><tr>";
  for (const Column& column : columns) {
    out << "<th data-key=\"" << column.Key() << "\">" << column.metric->key
        << "</th>";
  }
  out << "</tr></thead>\n";
}

void WriteSceneRow(const BatchScene& scene, const SceneOutcome& outcome,
                   size_t index, const std::vector<Column>& columns,
                   const std::vector<double>& worst, std::ostream& out) {
  const std::string name = EscapeHtml(scene.name);
  out << "<tr class=\"" << (outcome.is_evaluated ? "scene" : "scene failed")
      << "\" data-scene=\"" << name << "\" data-weight=\""
      << DataNumber(scene.weight) << "\"";
  if (outcome.is_evaluated) {
    for (const Column& column : columns) {
      out << " data-" << column.Key() << "=\"" << DataNumber(column.Of(outcome))
          << "\"";
    }
  }
  out << "><td>";
  if (outcome.is_evaluated) {
    out << "<a href=\"#scene-" << index << "\">" << name << "</a>";
  } else {
    out << name;
  }
  out << "</td><td>" << DisplayNumber(scene.weight) << "</td>";
  if (!outcome.is_evaluated) {
    std::string messages;
    for (const std::string& message : outcome.messages) {
      messages += (messages.empty() ? "" : " ") + message;
    }
    out << "<td colspan=\"" << columns.size()
        << "\">failed: " << EscapeHtml(messages) << "</td></tr>\n";
    return;
  }
  for (size_t c = 0; c < columns.size(); ++c) {
    const double value = columns[c].Of(outcome);
    out << (value == worst[c] ? "<td class=\"worst\">" : "<td>")
        << DisplayNumber(value) << "</td>";
  }
  out << "</tr>\n";
}

void WriteSummary(const std::vector<BatchScene>& scenes,
                  const std::vector<SceneOutcome>& outcomes,
                  const WeightedMeans& means, std::ostream& out) {
  const std::vector<Column> columns = Columns();
  WriteSummaryHead(columns, out);
  std::vector<double> worst;
  for (const Column& column : columns) {
    worst.push_back(WorstValue(column, outcomes));
  }
  out << "<tbody>\n";
  for (size_t i = 0; i < scenes.size(); ++i) {
    WriteSceneRow(scenes[i], outcomes[i], i, columns, worst, out);
  }
  out << "</tbody>\n";
  if (means.has_means) {
    out << "<tfoot><tr><td>weighted mean</td><td></td>";
    for (const Column& column : columns) {
      out << "<td>" << DisplayNumber(column.Of(means)) << "</td>";
    }
    out << "</tr></tfoot>";
  }
  out << "</table>\n";
}

// A horizontal bar of `colors` (three bytes each), drawn as an inline SVG.
void WriteScale(const std::vector<uint8_t>& colors, std::ostream& out) {
  const size_t count = colors.size() / 3;
  out << "<svg class=\"scale\" width=\"" << 2 * count
      << "\" height=\"16\" viewBox=\"0 0 " << count
      << " 1\" preserveAspectRatio=\"none\">";
  for (size_t i = 0; i < count; ++i) {
    out << "<rect x=\"" << i << "\" width=\"1\" height=\"1\" fill=\"rgb("
        << int{colors[3 * i]} << "," << int{colors[3 * i + 1]} << ","
        << int{colors[3 * i + 2]} << ")\"/>";
  }
  out << "</svg>";
}

// The colours of the maps, taken from the image builders themselves.
void WriteColorMapScale(std::ostream& out) {
  std::vector<float> values;
  for (int i = 0; i < 128; ++i) values.push_back(i / 127.0f);
  RgbImage colors;
  ColorizeDisparities(values, 0, 1, &colors);
  WriteScale(colors, out);
}

void WriteErrorScales(std::ostream& out) {
  SignedErrors magnitudes;
  SignedErrors signed_errors;
  for (int i = 0; i < 128; ++i) {
    magnitudes.push_back(kErrorSpan * static_cast<float>(i) / 127.0f);
    signed_errors.push_back(-kErrorSpan +
                            2 * kErrorSpan * static_cast<float>(i) / 127.0f);
  }
  const GrayImage mask(128, 255);
  RgbImage magnitude_colors;
  DrawAbsoluteErrorImage(magnitudes, mask, &magnitude_colors);
  RgbImage signed_colors;
  DrawSignedErrorImage(signed_errors, mask, &signed_colors);
  const std::string span = DisplayNumber(kErrorSpan);
  out << "<p>Absolute error: 0 ";
  WriteScale(magnitude_colors, out);
  out << " " << span << " and more. Signed error: &minus;" << span << " ";
  WriteScale(signed_colors, out);
  out << " +" << span
      << " (reconstruction minus ground truth). Grey levels on "
         "non-occluded pixels, red elsewhere; flat grey where the mask is "
         "0.</p>\n";
}

// A colour in CSS hex notation, in its three-digit form where it has one.
std::string CssColor(const uint8_t* rgb) {
  static const char kHex[] = "0123456789abcdef";
  const bool is_short = std::all_of(
      rgb, rgb + 3, [](uint8_t byte) { return (byte >> 4) == (byte & 15); });
  std::string text = "#";
  for (int channel = 0; channel < 3; ++channel) {
    text += kHex[rgb[channel] >> 4];
    if (!is_short) text += kHex[rgb[channel] & 15];
  }
  return text;
}

// A square of the colour of `label`, then what the label means.
void WriteSwatch(PixelLabel label, const char* meaning, std::ostream& out) {
  out << "<span class=\"swatch\" style=\"background:"
      << CssColor(kLabelColors[label]) << "\"></span>" << meaning;
}

void WriteLegend(std::ostream& out) {
  out << "<section class=\"legend\"><h2>Legend</h2>\n<p>Disparities: ";
  WriteColorMapScale(out);
  out << " from the lowest to the highest finite ground-truth value of the "
         "scene (given with each scene); no value is white.</p>\n"
      << "<p>Bad pixels:";
  WriteSwatch(kGood, "good or not covered", out);
  WriteSwatch(kBadNonOccluded, "bad, non-occluded", out);
  WriteSwatch(kBadOccluded, "bad, occluded", out);
  WriteSwatch(kExcluded, "no ground truth", out);
  out << "</p>\n";
  WriteErrorScales(out);
  out << "</section>\n";
}

void WriteFigure(const std::string& folder, const char* file,
                 const char* caption, const char* id, std::ostream& out) {
  const std::string link = folder + "/" + file;
  out << "<figure><a href=\"" << link << "\"><img src=\"" << link << "\"";
  if (id) out << " id=\"" << id << "\"";
  out << " alt=\"" << caption << "\"></a><figcaption>" << caption
      << "</figcaption></figure>\n";
}

void WriteSceneSection(size_t index, const BatchScene& scene,
                       const SceneOutcome& outcome, std::ostream& out) {
  const std::string folder = EncodePathSegment(scene.name);
  const std::string bad_id = "bad-" + std::to_string(index);
  out << "<section class=\"scene\" id=\"scene-" << index << "\"><h2>"
      << EscapeHtml(scene.name)
      << "</h2>\n<p>Disparities: " << DisplayNumber(outcome.lowest_truth)
      << " ";
  WriteColorMapScale(out);
  out << " " << DisplayNumber(outcome.highest_truth)
      << " (the finite ground-truth range)</p>\n";
  WriteFigure(folder, "ground_truth.png", "ground truth", nullptr, out);
  WriteFigure(folder, "reconstruction.png", "reconstruction", nullptr, out);
  out << "<br>\n";
  WriteFigure(folder, "bad_1_0.png", "bad pixels", bad_id.c_str(), out);
  out << "<label>threshold <select class=\"threshold\" data-image=\"" << bad_id
      << "\" data-folder=\"" << folder << "\">"
      << "<option value=\"0_5\">0.5</option>"
      << "<option value=\"1_0\" selected>1</option>"
      << "<option value=\"2_0\">2</option>"
      << "<option value=\"4_0\">4</option></select></label><br>\n";
  WriteFigure(folder, "abs_errors.png", "absolute error", nullptr, out);
  WriteFigure(folder, "sgn_errors.png", "signed error", nullptr, out);
  out << "</section>\n";
}

}  // namespace

std::string EscapeHtml(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string EncodePathSegment(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 15];
    }
  }
  return encoded;
}

bool WriteHtmlReport(const std::string& directory,
                     const std::vector<BatchScene>& scenes,
                     const std::vector<SceneOutcome>& outcomes,
                     const WeightedMeans& means) {
  std::ofstream out(JoinOutputPath(directory, "index.html"), std::ios::binary);
  out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      << "<title>disparity-eval report</title><style>\n"
      << kReportStyle
      << "</style></head>\n<body>\n<h1>disparity-eval report</h1>\n";
  size_t evaluated = 0;
  for (const SceneOutcome& outcome : outcomes)
    evaluated += outcome.is_evaluated;
  out << "<p>" << scenes.size() << " scenes, " << evaluated
      << " evaluated. Click a column header to sort; the worst value of each "
         "column is marked.</p>\n";
  WriteSummary(scenes, outcomes, means, out);
  WriteLegend(out);
  for (size_t i = 0; i < scenes.size(); ++i) {
    if (outcomes[i].is_evaluated)
      WriteSceneSection(i, scenes[i], outcomes[i], out);
  }
  out << "<script>\n" << kReportScript << "</script>\n</body></html>\n";
  return static_cast<bool>(out.flush());
}
