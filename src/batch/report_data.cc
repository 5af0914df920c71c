#include "batch/report_data.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>

#include "evaluation/error_curve.h"
#include "evaluation/result_report.h"
#include "visualization/comparison_image.h"
#include "visualization/scene_images.h"
#include "visualization/thumbnail.h"

namespace {

using Json = nlohmann::json;

Json Number(double value) {
  return std::isfinite(value) ? Json(value) : Json(nullptr);
}

Json Values(const EvaluationResult& result) {
  Json values = Json::array();
  for (const MetricField& metric : kMetricFields) {
    values.push_back(Number(result.*metric.field));
  }
  return values;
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
    case SceneImage::kHoles:
      return "holes";
  }
  return "";
}

const char* GroupName(SceneImageGroup group) {
  switch (group) {
    case SceneImageGroup::kAlways:
      return "always";
    case SceneImageGroup::kTraining:
      return "training";
    case SceneImageGroup::kReport:
      return "report";
  }
  return "";
}

// The page opens on the threshold of the ranking's default key.
constexpr SceneImage kShownBadPixelImage = SceneImage::kBad2_0;

Json ImagesJson() {
  Json images = Json::array();
  for (const SceneImageEntry& entry : kSceneImages) {
    Json image;
    image["file"] = EncodePathSegment(entry.file_name);
    image["thumb"] = EncodePathSegment(ThumbnailFileName(entry.file_name));
    image["caption"] = Caption(entry.image);
    image["group"] = GroupName(entry.group);
    image["threshold"] = entry.threshold;
    image["shown"] = entry.image == kShownBadPixelImage;
    // The ground truth is the same for every method of a scene.
    image["shared"] = entry.image == SceneImage::kGroundTruth;
    images.push_back(image);
  }
  return images;
}

// The figures of a method, as indices into the images: the ground truth,
// the reconstruction, the bad pixels (one figure for every threshold) and
// the holes lead, four across on a wide page; any other image follows in
// the order of the table.
constexpr SceneImage kLeadingFigures[] = {
    SceneImage::kGroundTruth, SceneImage::kReconstruction, kShownBadPixelImage,
    SceneImage::kHoles};

Json FiguresJson() {
  Json figures = Json::array();
  for (const SceneImage image : kLeadingFigures) {
    figures.push_back(static_cast<int>(image));
  }
  for (int i = 0; i < kSceneImageCount; ++i) {
    const SceneImageEntry& entry = kSceneImages[i];
    const bool is_leading =
        std::find(std::begin(kLeadingFigures), std::end(kLeadingFigures),
                  entry.image) != std::end(kLeadingFigures);
    if (is_leading || entry.threshold >= 0) continue;
    figures.push_back(i);
  }
  return figures;
}

Json KeysJson() {
  Json keys = Json::array();
  for (int m = 0; m < static_cast<int>(std::size(kMetricFields)); ++m) {
    keys.push_back(
        {{"key", kMetricFields[m].key}, {"higher", IsHigherBetter(m)}});
  }
  return keys;
}

Json BlocksJson() {
  Json blocks = Json::array();
  for (const ResultBlock& block : kResultBlocks) {
    blocks.push_back({{"id", block.id}, {"heading", block.heading}});
  }
  return blocks;
}

Json MeansJson(const MethodRun& method) {
  if (!method.means.has_means) return nullptr;
  Json values = Json::array();
  Json curves = Json::array();
  for (const ResultBlock& block : kResultBlocks) {
    values.push_back(Values(method.means.*block.mean));
    curves.push_back(method.means.*block.mean_curve);
  }
  return {{"values", values}, {"curves", curves}};
}

Json RankingJson(const Ranking& ranking) {
  Json json;
  json["ranks"] = ranking.ranks;
  json["by"] = BlockKeyName(ranking.by);
  json["best"] = ranking.best;
  json["counts"] = ranking.evaluated_counts;
  json["shares"] = ranking.shares_scenes;
  json["scenes"] = ranking.scene_names.size();
  return json;
}

Json RunJson(const BatchScene& scene, const SceneOutcome& outcome,
             bool has_method_folders) {
  Json run;
  run["ok"] = outcome.is_evaluated;
  run["messages"] = outcome.messages;
  if (!outcome.is_evaluated) return run;
  std::string folder = EncodePathSegment(scene.name);
  if (has_method_folders) folder += "/" + EncodePathSegment(scene.method);
  run["folder"] = folder;
  Json values = Json::array();
  Json curves = Json::array();
  for (const ResultBlock& block : kResultBlocks) {
    values.push_back(Values(outcome.*block.result));
    curves.push_back(outcome.*block.curve);
  }
  run["values"] = values;
  run["curves"] = curves;
  return run;
}

// One entry per scene name, its methods in the order of `methods`; a
// method without an entry for the scene gets none.
Json ScenesJson(const std::vector<BatchScene>& scenes,
                const std::vector<SceneOutcome>& outcomes,
                const std::vector<MethodRun>& methods) {
  const bool has_method_folders = methods.size() > 1;
  std::map<std::string, size_t> method_index;
  for (const MethodRun& method : methods) {
    method_index.insert({method.name, method_index.size()});
  }
  Json json = Json::array();
  for (size_t first = 0; first < scenes.size();) {
    size_t end = first;
    while (end < scenes.size() && scenes[end].name == scenes[first].name) {
      ++end;
    }
    Json scene;
    scene["name"] = scenes[first].name;
    scene["folder"] = EncodePathSegment(scenes[first].name);
    scene["weight"] = scenes[first].weight;
    Json runs = Json::array();
    for (size_t m = 0; m < methods.size(); ++m) runs.push_back(nullptr);
    for (size_t i = first; i < end; ++i) {
      runs[method_index[scenes[i].method]] =
          RunJson(scenes[i], outcomes[i], has_method_folders);
      if (outcomes[i].is_evaluated && !scene.contains("size")) {
        scene["size"] = {outcomes[i].width, outcomes[i].height};
        scene["range"] = {Number(outcomes[i].lowest_truth),
                          Number(outcomes[i].highest_truth)};
      }
    }
    scene["runs"] = runs;
    scene["comparison"] = outcomes[first].has_comparison_image;
    json.push_back(scene);
    first = end;
  }
  return json;
}

// \u escapes for the three characters that could end the script element
// or open markup in it; they stand only inside JSON strings.
std::string EscapedForScript(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    if (c == '<') {
      escaped += "\\u003c";
    } else if (c == '>') {
      escaped += "\\u003e";
    } else if (c == '&') {
      escaped += "\\u0026";
    } else {
      escaped += c;
    }
  }
  return escaped;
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

std::string ReportDataJson(const std::vector<BatchScene>& scenes,
                           const std::vector<SceneOutcome>& outcomes,
                           const std::vector<MethodRun>& methods,
                           const Ranking& ranking) {
  Json data;
  data["methods"] = Json::array();
  data["means"] = Json::array();
  for (const MethodRun& method : methods) {
    data["methods"].push_back(method.name);
    data["means"].push_back(MeansJson(method));
  }
  data["blocks"] = BlocksJson();
  data["keys"] = KeysJson();
  data["images"] = ImagesJson();
  data["figures"] = FiguresJson();
  Json thresholds = Json::array();
  for (const float threshold : kBadPixelThresholds) {
    thresholds.push_back(threshold);
  }
  data["thresholds"] = thresholds;
  data["comparison"] = {
      {"file", EncodePathSegment(kComparisonFileName)},
      {"thumb", EncodePathSegment(ThumbnailFileName(kComparisonFileName))},
      {"threshold", kBadPixelThresholds[kComparisonThreshold]}};
  data["thumbnail_width"] = kThumbnailMaxWidth;
  Json errors = Json::array();
  for (const float error : ErrorCurveErrors()) errors.push_back(error);
  data["curve_errors"] = errors;
  if (methods.size() > 1) data["ranking"] = RankingJson(ranking);
  data["scenes"] = ScenesJson(scenes, outcomes, methods);
  return EscapedForScript(
      data.dump(-1, ' ', false, Json::error_handler_t::replace));
}
