/*
 * Builds the report of a batch run as one HTML page and writes it to the output directory.
 * WriteMethodsHtmlReport sends each part through one HtmlWriter into a string, so the order of its
 * calls is the order of the page: heading, problems, counts, empty places, legend, data as JSON
 * and last the script. The helpers above it write the legend, the subtitle and the list of
 * problems, taking colours from the image code's own tables and drawing functions. WriteHtmlReport
 * wraps the results of a single method in a MethodRun and takes the same path.
 */
#include "batch/html_report.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "batch/html_writer.h"
#include "batch/report_assets.h"
#include "io/output_path.h"
#include "io/whole_file.h"
#include "visualization/bad_pixel_images.h"
#include "visualization/comparison_image.h"
#include "visualization/error_images.h"
#include "visualization/holes_image.h"

namespace {

std::string DisplayNumber(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// A horizontal bar of `colors` (three bytes each), drawn as an inline SVG.
void WriteScale(const std::vector<uint8_t>& colors, HtmlWriter* html) {
  const size_t count = colors.size() / 3;
  // The view box is one unit per colour and one unit high. Without a kept aspect ratio it
  // stretches to 2 pixels per colour and 16 pixels of height, so 384 bytes are 128 colours in a
  // bar 256 pixels wide.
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
void WriteColorMapScale(ColorMap map, HtmlWriter* html) {
  std::vector<float> values;
  // Dividing by 127 makes the 128 samples include both ends, 0 and 1, which are also the range
  // given to the colour map below.
  for (int i = 0; i < 128; ++i) values.push_back(i / 127.0f);
  RgbImage colors;
  ColorizeDisparitiesWith(map, values.data(), values.size(), 0, 1, &colors);
  WriteScale(colors, html);
}

void WriteErrorScales(HtmlWriter* html) {
  SignedErrors magnitudes;
  SignedErrors signed_errors;
  for (int i = 0; i < 128; ++i) {
    // The first ramp runs from 0 to kErrorSpan, the second from -kErrorSpan to +kErrorSpan. In the
    // second, samples 63 and 64 lie just below and just above zero.
    magnitudes.push_back(kErrorSpan * static_cast<float>(i) / 127.0f);
    signed_errors.push_back(-kErrorSpan +
                            2 * kErrorSpan * static_cast<float>(i) / 127.0f);
  }
  // One mask entry per sample, all 255, so the two scales show the colouring of non-occluded
  // pixels. The red variant and the grey of mask 0 are described in words below.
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
  // The minus sign is an HTML entity, so it is written as raw markup for the browser to decode.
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
  // The three-digit form needs both hex digits of every channel to be equal: ff, 00, 33 becomes
  // "#f03", while d5, 5e, 00 stays "#d55e00".
  const bool is_short = std::all_of(
      rgb, rgb + 3, [](uint8_t byte) { return (byte >> 4) == (byte & 15); });
  std::string text = "#";
  for (int channel = 0; channel < 3; ++channel) {
    text += kHex[rgb[channel] >> 4];
    if (!is_short) text += kHex[rgb[channel] & 15];
  }
  return text;
}

// A square of `color`, then what it means.
void WriteSwatch(const uint8_t* color, const char* meaning, HtmlWriter* html) {
  // The colour goes into an inline style because it comes from the tables at run time, while the
  // "swatch" class is the same for each square.
  WriteElement(
      html, "span",
      {{"class", "swatch"}, {"style", "background:" + CssColor(color)}}, "");
  WriteText(html, meaning);
}

// Explains the colours of the images. Each swatch reads the table of its image kind by the label's
// own index, so a changed colour shows up here by itself, but a new label needs a new swatch.
void WriteLegend(bool has_comparison, const std::vector<float>& thresholds,
                 ColorMap map, HtmlWriter* html) {
  OpenElement(html, "section", {{"class", "legend"}});
  WriteElement(html, "h2", {}, "Legend");
  WriteText(html, "\n");
  OpenElement(html, "p");
  WriteText(html, std::string("Disparities (") + ColorMapName(map) + "): ");
  WriteColorMapScale(map, html);
  WriteText(html,
            " from the lowest to the highest finite ground-truth value of the "
            "scene (given with each scene); no value is white, as are values "
            "above the range: the holes image shows which is which.");
  WriteRawMarkup(html, "</p>\n<p>");
  WriteText(html, "Bad pixels:");
  WriteSwatch(kLabelColors[kGood], "good or not covered", html);
  WriteSwatch(kLabelColors[kBadNonOccluded], "bad, non-occluded", html);
  WriteSwatch(kLabelColors[kBadOccluded], "bad, occluded", html);
  WriteSwatch(kLabelColors[kExcluded], "no ground truth", html);
  WriteRawMarkup(html, "</p>\n<p>");
  WriteText(html, "Holes:");
  WriteSwatch(kHoleColors[kHoleNoValue], "no value", html);
  WriteSwatch(kHoleColors[kHoleBeyondRange], "beyond \u00b1width", html);
  WriteSwatch(kHoleColors[kHoleCovered], "covered", html);
  WriteSwatch(kHoleColors[kHoleNoTruth], "no ground truth", html);
  WriteRawMarkup(html, "</p>\n");
  // `thresholds` is read just in this branch and must hold the entry that ComparisonThreshold
  // picks. The text names its value, since a pixel counts as bad in the comparison at that one
  // threshold.
  if (has_comparison) {
    OpenElement(html, "p");
    WriteText(html,
              "Comparison (bad above " +
                  DisplayNumber(thresholds[ComparisonThreshold(thresholds)]) +
                  "):");
    WriteSwatch(kComparisonColors[kOnlyFirstBad], "only the first bad", html);
    WriteSwatch(kComparisonColors[kOnlySecondBad], "only the second bad", html);
    WriteSwatch(kComparisonColors[kBothBad], "both bad", html);
    WriteSwatch(kComparisonColors[kBothGood], "neither", html);
    WriteSwatch(kComparisonColors[kNeitherEvaluated], "no ground truth", html);
    WriteRawMarkup(html, "</p>\n");
  }
  WriteErrorScales(html);
  WriteRawMarkup(html, "</section>\n");
}

// Joins the method names, the version and the date with middle dots, leaving out what is empty.
// With nothing to say it returns an empty string, and the caller then writes no subtitle.
std::string Subtitle(const std::vector<MethodRun>& methods,
                     const ReportInfo& info) {
  std::vector<std::string> pieces;
  std::string names;
  for (const MethodRun& method : methods) {
    if (method.name.empty()) continue;
    names += (names.empty() ? "" : ", ") + method.name;
  }
  if (!names.empty()) {
    // Singular or plural follows the number of methods, not of names: two methods of which one has
    // no name still give "Methods: " and the single name.
    pieces.push_back((methods.size() > 1 ? "Methods: " : "Method: ") + names);
  }
  if (!info.version.empty()) {
    pieces.push_back("disparity-eval " + info.version);
  }
  if (!info.date.empty()) pieces.push_back(info.date);
  std::string subtitle;
  for (const std::string& piece : pieces) {
    subtitle += (subtitle.empty() ? "" : " \u00b7 ") + piece;
  }
  return subtitle;
}

// An empty element of the page's own that the script fills.
void WritePlace(HtmlWriter* html, const char* tag, const char* id) {
  OpenElement(html, tag, {{"id", id}});
  CloseElement(html, tag);
  WriteRawMarkup(html, "\n");
}

// What the run could not make, at the top where nobody misses it: the
// scenes that failed and the images that could not be written, which
// their scenes mark. A run that made everything shows nothing here.
void WriteProblems(const std::vector<SceneOutcome>& outcomes, bool has_methods,
                   HtmlWriter* html) {
  size_t failed = 0;
  size_t unwritten = 0;
  for (const SceneOutcome& outcome : outcomes) {
    if (!outcome.is_evaluated) {
      ++failed;
    } else {
      // Each message of an evaluated scene counts as one image not written. A failed scene is
      // counted once as failed and its messages are left out.
      unwritten += outcome.messages.size();
    }
  }
  if (failed == 0 && unwritten == 0) return;
  std::vector<std::string> pieces;
  if (failed > 0) {
    pieces.push_back(std::to_string(failed) + " of " +
                     std::to_string(outcomes.size()) +
                     (has_methods ? " runs" : " scenes") + " failed");
  }
  if (unwritten > 0) {
    pieces.push_back(std::to_string(unwritten) +
                     (unwritten == 1 ? " image" : " images") +
                     " could not be written");
  }
  // At least one count is above zero here, so pieces[0] exists. With 2 of 10 scenes failed and 3
  // messages elsewhere the text starts "This run is not complete: 2 of 10 scenes failed; 3 images
  // could not be written."
  std::string text = "This run is not complete: " + pieces[0];
  if (pieces.size() > 1) text += "; " + pieces[1];
  OpenElement(html, "p", {{"class", "problems"}});
  WriteText(html, text + "." + " The marked scenes say which.");
  WriteRawMarkup(html, "</p>\n");
}

}  // namespace

bool WriteMethodsHtmlReport(const std::string& directory,
                            const std::vector<BatchScene>& scenes,
                            const std::vector<SceneOutcome>& outcomes,
                            const std::vector<MethodRun>& methods,
                            const ReportInfo& info) {
  // The page is made in memory and then written whole, so a stopped run
  // leaves no half page.
  std::ostringstream out;
  // The writer keeps a pointer to `out`, so the stream must outlive it.
  HtmlWriter html{&out};
  WriteRawMarkup(&html, "<!DOCTYPE html>\n");
  OpenElement(&html, "html", {{"lang", "en"}});
  WriteRawMarkup(&html, "<head>");
  // The encoding is declared before the title, because browsers look for it only near the start of
  // a page and the text has non-ASCII characters. A meta element has no end tag, so nothing closes
  // it.
  OpenElement(&html, "meta", {{"charset", "utf-8"}});
  OpenElement(&html, "meta",
              {{"name", "viewport"},
               {"content", "width=device-width, initial-scale=1"}});
  WriteElement(&html, "title", {}, info.title);
  WriteRawMarkup(&html, "<style>\n");
  // Browsers do not decode entities inside style and script elements, so the style sheet, the data
  // and the script go in as raw markup.
  WriteRawMarkup(&html, kReportStyle);
  WriteRawMarkup(&html, "</style></head>\n<body>\n<header>");
  WriteElement(&html, "h1", {}, info.title);
  const std::string subtitle = Subtitle(methods, info);
  if (!subtitle.empty()) {
    WriteElement(&html, "p", {{"class", "subtitle"}}, subtitle);
  }
  WriteRawMarkup(&html, "</header>\n");
  WriteProblems(outcomes, methods.size() > 1, &html);
  size_t evaluated = 0;
  for (const SceneOutcome& outcome : outcomes) {
    // The flag adds 1 for an evaluated outcome and 0 otherwise.
    evaluated += outcome.is_evaluated;
  }
  std::string counts = std::to_string(scenes.size()) + " scenes, " +
                       std::to_string(evaluated) + " evaluated. ";
  // With several methods `scenes` has an entry per run, so a scene's name recurs and the set
  // counts it once. Three scenes run by two methods, with one failure, read "3 scenes and 2
  // methods: 5 of 6 runs evaluated."
  if (methods.size() > 1) {
    std::set<std::string> names;
    for (const BatchScene& scene : scenes) names.insert(scene.name);
    counts = std::to_string(names.size()) + " scenes and " +
             std::to_string(methods.size()) +
             " methods: " + std::to_string(evaluated) + " of " +
             std::to_string(scenes.size()) + " runs evaluated. ";
  }
  // With further blocks the summary shows the blocks ticked, at first
  // the first two.
  const char* columns = info.layout.blocks.size() > 2
                            ? "tick the blocks the summary shows and untick a "
                              "key to hide its columns; "
                            : "untick a key or a block to hide its columns; ";
  OpenElement(&html, "p");
  WriteText(&html, counts + "Click a column header to sort; " + columns +
                       "click an image to open it full size.");
  WriteRawMarkup(&html, "</p>\n");
  WriteRawMarkup(&html, "<div class=\"overview\">\n");
  // These places stay empty in the written page. Their ids are how the script finds them, so a
  // renamed id has to change there too.
  WritePlace(&html, "section", "ranking");
  WritePlace(&html, "section", "curves");
  WriteRawMarkup(&html, "</div>\n");
  WritePlace(&html, "section", "summary-section");
  // One outcome with a comparison image is enough for the legend to explain its colours.
  bool has_comparison = false;
  for (const SceneOutcome& outcome : outcomes) {
    has_comparison = has_comparison || outcome.has_comparison_image;
  }
  WriteLegend(has_comparison, info.layout.metrics.thresholds, info.color_map,
              &html);
  WritePlace(&html, "div", "scenes");
  // The JSON type keeps the browser from running this element, which simply carries the data. It
  // stands before the script, so it is already in the document when the script starts.
  WriteRawMarkup(&html,
                 "<script type=\"application/json\" id=\"report-data\">");
  // The ranking is worked out once here, over all the methods by the key `info.rank_by`, and
  // travels to the page inside the JSON.
  const Ranking ranking = RankMethods(methods, info.layout, info.rank_by);
  const std::string data = ReportDataJson(scenes, outcomes, methods, ranking,
                                          info.layout, info.paired);
  WriteRawMarkup(&html, data.c_str());
  WriteRawMarkup(&html, "</script>\n<script>\n");
  // An inline script runs as soon as it is parsed, so it comes last, after the places it fills and
  // the data it reads.
  WriteRawMarkup(&html, kReportScript);
  WriteRawMarkup(&html, "</script>\n</body></html>\n");
  // The result is that of this one write. Failed scenes and unwritten images are reported on the
  // page and do not make it false.
  return WriteWholeFile(JoinOutputPath(directory, kReportPageName), out.str());
}

bool WriteHtmlReport(const std::string& directory,
                     const std::vector<BatchScene>& scenes,
                     const std::vector<SceneOutcome>& outcomes,
                     const WeightedMeans& means) {
  // The scenes, outcomes and means are copied into a run, so the report for several methods can
  // serve a single one.
  MethodRun run;
  run.scenes = scenes;
  run.outcomes = outcomes;
  run.means = means;
  // The first scene's method names the whole run. Without scenes the name stays empty, and
  // Subtitle then leaves it out.
  if (!scenes.empty()) run.name = scenes[0].method;
  // The default ReportInfo supplies the title, layout and ranking key, as this form takes none of
  // them from its caller.
  return WriteMethodsHtmlReport(directory, scenes, outcomes, {run},
                                ReportInfo());
}
