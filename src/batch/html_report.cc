#include "batch/html_report.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "batch/html_writer.h"
#include "batch/number_text.h"
#include "batch/report_assets.h"
#include "evaluation/result_report.h"
#include "io/output_path.h"
#include "io/whole_file.h"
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

void WriteSummaryHead(const std::vector<Column>& columns, HtmlWriter* html) {
  OpenElement(html, "table", {{"id", "summary"}});
  WriteRawMarkup(html, "<thead><tr>");
  WriteElement(html, "th", {{"rowspan", "2"}, {"data-key", "scene"}}, "Scene");
  WriteElement(html, "th", {{"rowspan", "2"}, {"data-key", "weight"}},
               "Weight");
  for (const Block& block : kBlocks) {
    WriteElement(html, "th", {{"colspan", std::to_string(std::size(kMetrics))}},
                 block.heading);
  }
  WriteRawMarkup(html, "</tr><tr>");
  for (const Column& column : columns) {
    WriteElement(html, "th", {{"data-key", column.Key()}}, column.metric->key);
  }
  WriteRawMarkup(html, "</tr></thead>\n");
}

void WriteSceneRow(const BatchScene& scene, const SceneOutcome& outcome,
                   size_t index, const std::vector<Column>& columns,
                   const std::vector<double>& worst, HtmlWriter* html) {
  HtmlAttributes attributes = {
      {"class", outcome.is_evaluated ? "scene" : "scene failed"},
      {"data-scene", scene.name},
      {"data-weight", DataNumber(scene.weight)}};
  if (outcome.is_evaluated) {
    for (const Column& column : columns) {
      attributes.push_back(
          {"data-" + column.Key(), DataNumber(column.Of(outcome))});
    }
  }
  OpenElement(html, "tr", attributes);
  OpenElement(html, "td");
  if (outcome.is_evaluated) {
    WriteElement(html, "a", {{"href", "#scene-" + std::to_string(index)}},
                 scene.name);
  } else {
    WriteText(html, scene.name);
  }
  CloseElement(html, "td");
  WriteElement(html, "td", {}, DisplayNumber(scene.weight));
  if (!outcome.is_evaluated) {
    std::string messages;
    for (const std::string& message : outcome.messages) {
      messages += (messages.empty() ? "" : " ") + message;
    }
    WriteElement(html, "td", {{"colspan", std::to_string(columns.size())}},
                 "failed: " + messages);
    WriteRawMarkup(html, "</tr>\n");
    return;
  }
  for (size_t c = 0; c < columns.size(); ++c) {
    const double value = columns[c].Of(outcome);
    HtmlAttributes cell;
    if (value == worst[c]) cell.push_back({"class", "worst"});
    WriteElement(html, "td", cell, DisplayNumber(value));
  }
  WriteRawMarkup(html, "</tr>\n");
}

void WriteSummary(const std::vector<BatchScene>& scenes,
                  const std::vector<SceneOutcome>& outcomes,
                  const WeightedMeans& means, HtmlWriter* html) {
  const std::vector<Column> columns = Columns();
  WriteSummaryHead(columns, html);
  std::vector<double> worst;
  for (const Column& column : columns) {
    worst.push_back(WorstValue(column, outcomes));
  }
  WriteRawMarkup(html, "<tbody>\n");
  for (size_t i = 0; i < scenes.size(); ++i) {
    WriteSceneRow(scenes[i], outcomes[i], i, columns, worst, html);
  }
  WriteRawMarkup(html, "</tbody>\n");
  if (means.has_means) {
    WriteRawMarkup(html, "<tfoot><tr>");
    WriteElement(html, "td", {}, "weighted mean");
    WriteElement(html, "td", {}, "");
    for (const Column& column : columns) {
      WriteElement(html, "td", {}, DisplayNumber(column.Of(means)));
    }
    WriteRawMarkup(html, "</tr></tfoot>");
  }
  WriteRawMarkup(html, "</table>\n");
}

// A horizontal bar of `colors` (three bytes each), drawn as an inline SVG.
void WriteScale(const std::vector<uint8_t>& colors, HtmlWriter* html) {
  const size_t count = colors.size() / 3;
  OpenElement(html, "svg",
              {{"class", "scale"},
               {"width", std::to_string(2 * count)},
               {"height", "16"},
               {"viewBox", "0 0 " + std::to_string(count) + " 1"},
               {"preserveAspectRatio", "none"}});
  for (size_t i = 0; i < count; ++i) {
    const std::string fill = "rgb(" + std::to_string(colors[3 * i]) + "," +
                             std::to_string(colors[3 * i + 1]) + "," +
                             std::to_string(colors[3 * i + 2]) + ")";
    WriteEmptyElement(html, "rect",
                      {{"x", std::to_string(i)},
                       {"width", "1"},
                       {"height", "1"},
                       {"fill", fill}});
  }
  CloseElement(html, "svg");
}

// The colours of the maps, taken from the image builders themselves.
void WriteColorMapScale(HtmlWriter* html) {
  std::vector<float> values;
  for (int i = 0; i < 128; ++i) values.push_back(i / 127.0f);
  RgbImage colors;
  ColorizeDisparities(values, 0, 1, &colors);
  WriteScale(colors, html);
}

void WriteErrorScales(HtmlWriter* html) {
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
  OpenElement(html, "p");
  WriteText(html, "Absolute error: 0 ");
  WriteScale(magnitude_colors, html);
  WriteText(html, " " + span + " and more. Signed error: ");
  WriteRawMarkup(html, "&minus;");
  WriteText(html, span + " ");
  WriteScale(signed_colors, html);
  WriteText(html,
            " +" + span +
                " (reconstruction minus ground truth). Grey levels on "
                "non-occluded pixels, red elsewhere; flat grey where the mask "
                "is 0.");
  WriteRawMarkup(html, "</p>\n");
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
void WriteSwatch(PixelLabel label, const char* meaning, HtmlWriter* html) {
  WriteElement(html, "span",
               {{"class", "swatch"},
                {"style", "background:" + CssColor(kLabelColors[label])}},
               "");
  WriteText(html, meaning);
}

void WriteLegend(HtmlWriter* html) {
  OpenElement(html, "section", {{"class", "legend"}});
  WriteElement(html, "h2", {}, "Legend");
  WriteText(html, "\n");
  OpenElement(html, "p");
  WriteText(html, "Disparities: ");
  WriteColorMapScale(html);
  WriteText(html,
            " from the lowest to the highest finite ground-truth value of the "
            "scene (given with each scene); no value is white.");
  WriteRawMarkup(html, "</p>\n<p>");
  WriteText(html, "Bad pixels:");
  WriteSwatch(kGood, "good or not covered", html);
  WriteSwatch(kBadNonOccluded, "bad, non-occluded", html);
  WriteSwatch(kBadOccluded, "bad, occluded", html);
  WriteSwatch(kExcluded, "no ground truth", html);
  WriteRawMarkup(html, "</p>\n");
  WriteErrorScales(html);
  WriteRawMarkup(html, "</section>\n");
}

// The caption of each image on the page. The bad-pixel images share one
// figure, in which the page chooses the threshold.
const char* Caption(SceneImage image) {
  switch (image) {
    case SceneImage::kReconstruction:
      return "reconstruction";
    case SceneImage::kBad0_5:
    case SceneImage::kBad1_0:
    case SceneImage::kBad2_0:
    case SceneImage::kBad4_0:
      return "bad pixels";
    case SceneImage::kAbsoluteErrors:
      return "absolute error";
    case SceneImage::kSignedErrors:
      return "signed error";
    case SceneImage::kGroundTruth:
      return "ground truth";
  }
  return "";
}

// The page opens on the threshold of the summary's bad_1_0 columns.
constexpr SceneImage kShownBadPixelImage = SceneImage::kBad1_0;

// `folder` is percent-encoded already; `id` may be empty.
void WriteFigure(const std::string& folder, const SceneImageEntry& entry,
                 const std::string& id, HtmlWriter* html) {
  const std::string link = folder + "/" + EncodePathSegment(entry.file_name);
  const char* caption = Caption(entry.image);
  OpenElement(html, "figure");
  OpenElement(html, "a", {{"href", link}});
  HtmlAttributes image = {{"src", link}};
  if (!id.empty()) image.push_back({"id", id});
  image.push_back({"alt", caption});
  OpenElement(html, "img", image);
  CloseElement(html, "a");
  WriteElement(html, "figcaption", {}, caption);
  WriteRawMarkup(html, "</figure>\n");
}

// One figure on a line of its own, with a choice of threshold whose options
// carry the file names of the bad-pixel images, for the script to swap in.
void WriteBadPixelFigure(size_t index, const std::string& folder,
                         HtmlWriter* html) {
  const std::string id = "bad-" + std::to_string(index);
  WriteRawMarkup(html, "<br>\n");
  WriteFigure(folder, SceneImageOf(kShownBadPixelImage), id, html);
  OpenElement(html, "label");
  WriteText(html, "threshold ");
  OpenElement(
      html, "select",
      {{"class", "threshold"}, {"data-image", id}, {"data-folder", folder}});
  for (const SceneImageEntry& entry : kSceneImages) {
    if (entry.threshold < 0) continue;
    HtmlAttributes option = {{"value", EncodePathSegment(entry.file_name)}};
    if (entry.image == kShownBadPixelImage) {
      option.push_back({"selected", "", true});
    }
    WriteElement(html, "option", option,
                 DisplayNumber(kBadPixelThresholds[entry.threshold]));
  }
  WriteRawMarkup(html, "</select></label><br>\n");
}

void WriteSceneSection(size_t index, const BatchScene& scene,
                       const SceneOutcome& outcome, HtmlWriter* html) {
  const std::string folder = EncodePathSegment(scene.name);
  OpenElement(html, "section",
              {{"class", "scene"}, {"id", "scene-" + std::to_string(index)}});
  WriteElement(html, "h2", {}, scene.name);
  WriteText(html, "\n");
  OpenElement(html, "p");
  WriteText(html, "Disparities: " + DisplayNumber(outcome.lowest_truth) + " ");
  WriteColorMapScale(html);
  WriteText(html, " " + DisplayNumber(outcome.highest_truth) +
                      " (the finite ground-truth range)");
  WriteRawMarkup(html, "</p>\n");
  // The images drawn for the report alone (the ground truth) lead: the
  // method's images are read against them.
  for (const SceneImageEntry& entry : kSceneImages) {
    if (entry.group == SceneImageGroup::kReport) {
      WriteFigure(folder, entry, "", html);
    }
  }
  for (const SceneImageEntry& entry : kSceneImages) {
    if (entry.group == SceneImageGroup::kReport) continue;
    if (entry.threshold < 0) {
      WriteFigure(folder, entry, "", html);
    } else if (entry.image == kShownBadPixelImage) {
      WriteBadPixelFigure(index, folder, html);
    }
  }
  WriteRawMarkup(html, "</section>\n");
}

}  // namespace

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
  // The page is made in memory and then written whole, so a stopped run
  // leaves no half page.
  std::ostringstream out;
  HtmlWriter html{&out};
  WriteRawMarkup(&html, "<!DOCTYPE html>\n");
  OpenElement(&html, "html", {{"lang", "en"}});
  WriteRawMarkup(&html, "<head>");
  OpenElement(&html, "meta", {{"charset", "utf-8"}});
  WriteElement(&html, "title", {}, "disparity-eval report");
  WriteRawMarkup(&html, "<style>\n");
  WriteRawMarkup(&html, kReportStyle);
  WriteRawMarkup(&html, "</style></head>\n<body>\n");
  WriteElement(&html, "h1", {}, "disparity-eval report");
  WriteText(&html, "\n");
  size_t evaluated = 0;
  for (const SceneOutcome& outcome : outcomes)
    evaluated += outcome.is_evaluated;
  OpenElement(&html, "p");
  WriteText(&html, std::to_string(scenes.size()) + " scenes, " +
                       std::to_string(evaluated) +
                       " evaluated. Click a column header to sort; the worst "
                       "value of each column is marked.");
  WriteRawMarkup(&html, "</p>\n");
  WriteSummary(scenes, outcomes, means, &html);
  WriteLegend(&html);
  for (size_t i = 0; i < scenes.size(); ++i) {
    if (outcomes[i].is_evaluated)
      WriteSceneSection(i, scenes[i], outcomes[i], &html);
  }
  WriteRawMarkup(&html, "<script>\n");
  WriteRawMarkup(&html, kReportScript);
  WriteRawMarkup(&html, "</script>\n</body></html>\n");
  return WriteWholeFile(JoinOutputPath(directory, "index.html"), out.str());
}
