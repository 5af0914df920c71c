#include "batch/report_data.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>

#include "batch/scene_fields.h"
#include "evaluation/error_curve.h"
#include "visualization/comparison_image.h"
#include "visualization/scene_images.h"
#include "visualization/thumbnail.h"

namespace {

using Json = nlohmann::json;

Json Number(double value) {
  return std::isfinite(value) ? Json(value) : Json(nullptr);
}

Json Values(const MetricValues& values) {
  Json json = Json::array();
  for (const double value : values) json.push_back(Number(value));
  return json;
}

// The caption of each image on the page. The bad-pixel images share one
// figure, in which the page chooses the threshold.
const char* Caption(SceneImage image) {
  switch (image) {
    case SceneImage::kReconstruction:
      return "reconstruction";
    case SceneImage::kBadPixels:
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

// The page opens on the bad pixels of the comparison's threshold: that of
// the ranking's default key, bad_2_0, when there is one.
bool IsShownFirst(const SceneImageEntry& entry,
                  const std::vector<float>& thresholds) {
  return entry.image == SceneImage::kBadPixels &&
         entry.threshold == ComparisonThreshold(thresholds);
}

Json ImagesJson(const SceneImageList& images,
                const std::vector<float>& thresholds) {
  Json json = Json::array();
  for (const SceneImageEntry& entry : images) {
    Json image;
    image["file"] = EncodePathSegment(entry.file_name);
    image["thumb"] = EncodePathSegment(ThumbnailFileName(entry.file_name));
    image["caption"] = Caption(entry.image);
    image["group"] = GroupName(entry.group);
    image["threshold"] = entry.threshold;
    image["shown"] = IsShownFirst(entry, thresholds);
    // The ground truth is the same for every method of a scene.
    image["shared"] = entry.image == SceneImage::kGroundTruth;
    json.push_back(image);
  }
  return json;
}

// The figures of a method, as indices into the images: the ground truth,
// the reconstruction, the bad pixels (one figure for every threshold) and
// the holes lead, four across on a wide page; any other image follows in
// the order of the list.
Json FiguresJson(const SceneImageList& images,
                 const std::vector<float>& thresholds) {
  const SceneImage leading[] = {SceneImage::kGroundTruth,
                                SceneImage::kReconstruction,
                                SceneImage::kBadPixels, SceneImage::kHoles};
  Json figures = Json::array();
  for (const SceneImage kind : leading) {
    for (size_t i = 0; i < images.size(); ++i) {
      if (images[i].image == kind && (kind != SceneImage::kBadPixels ||
                                      IsShownFirst(images[i], thresholds))) {
        figures.push_back(i);
      }
    }
  }
  for (size_t i = 0; i < images.size(); ++i) {
    const bool is_leading = std::find(std::begin(leading), std::end(leading),
                                      images[i].image) != std::end(leading);
    if (!is_leading) figures.push_back(i);
  }
  return figures;
}

Json KeysJson(const MetricKeys& keys) {
  Json json = Json::array();
  for (const std::string& key : keys) {
    json.push_back({{"key", key}, {"higher", IsHigherBetter(key)}});
  }
  return json;
}

// A name fit for the page's class names and addresses: "filled-all".
std::string PageId(const SceneBlockName& block) {
  std::string id = BlockDisplayName(block);
  for (char& c : id) {
    if (c == '.') c = '-';
  }
  return id;
}

// The blocks, each with its id on the page, its name in keys
// ("filled.all") and its heading.
Json BlocksJson(const RunLayout& layout) {
  Json blocks = Json::array();
  for (const SceneBlockName& block : layout.blocks) {
    blocks.push_back({{"id", PageId(block)},
                      {"name", BlockDisplayName(block)},
                      {"heading", block.heading}});
  }
  return blocks;
}

// The blocks the error curves are of: the reconstruction as read, over
// the non-occluded and over all pixels.
Json CurveBlocksJson(const RunLayout& layout) {
  const bool is_grouped = !layout.blocks.front().group.empty();
  Json blocks = Json::array();
  for (const char* heading : {"Non-occluded", "All"}) {
    blocks.push_back(std::string(heading) + (is_grouped ? ", estimated" : ""));
  }
  return blocks;
}

// The fields of the layout, each with whether a higher value is the better
// one: true or false, or null for a field of which neither is (a scale),
// so the page marks no best or worst one.
Json FieldsJson(const RunLayout& layout) {
  Json fields = Json::array();
  for (const SceneField* field : FieldsOf(layout)) {
    Json higher = nullptr;
    if (field->better != BetterValue::kNeither) {
      higher = field->better == BetterValue::kHigher;
    }
    fields.push_back({{"key", field->key}, {"higher", higher}});
  }
  return fields;
}

// A field's value, a whole number as one.
Json FieldJson(const SceneField& field, double value) {
  return field.is_whole ? Json(static_cast<int64_t>(value)) : Number(value);
}

// The fields of a run or of the means (FieldValuesOf, MeanFieldValuesOf),
// as members named by their keys.
void AddFields(const std::vector<FieldValue>& fields, Json* json) {
  for (const FieldValue& field : fields) {
    (*json)[field.field->key] = FieldJson(*field.field, field.value);
  }
}

Json ValuesOfBlocks(const std::vector<MetricValues>& blocks) {
  Json values = Json::array();
  for (const MetricValues& block : blocks) values.push_back(Values(block));
  return values;
}

Json MeansJson(const MethodRun& method, const RunLayout& layout) {
  const WeightedMeans& means = method.means;
  if (!means.has_means) return nullptr;
  Json curves = Json::array();
  curves.push_back(means.non_occluded_curve);
  curves.push_back(means.all_curve);
  Json json = {{"values", ValuesOfBlocks(means.blocks)}, {"curves", curves}};
  AddFields(MeanFieldValuesOf(layout, means), &json);
  // With --pooled, the means over all pixels, in the same shape.
  if (method.pooled.has_means) {
    json["pooled"] = ValuesOfBlocks(method.pooled.blocks);
  }
  return json;
}

Json RankingJson(const Ranking& ranking) {
  Json json;
  json["ranks"] = ranking.ranks;
  json["by"] = BlockKeyName(ranking.by, ranking.layout);
  json["best"] = ranking.best;
  json["counts"] = ranking.evaluated_counts;
  json["shares"] = ranking.shares_scenes;
  json["scenes"] = ranking.scene_names.size();
  return json;
}

Json RunJson(const BatchScene& scene, const SceneOutcome& outcome,
             const RunLayout& layout, bool has_method_folders) {
  Json run;
  run["ok"] = outcome.is_evaluated;
  run["messages"] = outcome.messages;
  if (!outcome.is_evaluated) return run;
  std::string folder = EncodePathSegment(scene.name);
  if (has_method_folders) folder += "/" + EncodePathSegment(scene.method);
  run["folder"] = folder;
  Json curves = Json::array();
  curves.push_back(outcome.non_occluded_curve);
  curves.push_back(outcome.all_curve);
  run["values"] = ValuesOfBlocks(outcome.blocks);
  run["curves"] = curves;
  AddFields(FieldValuesOf(layout, outcome), &run);
  return run;
}

// One entry per scene name, its methods in the order of `methods`; a
// method without an entry for the scene gets none.
Json ScenesJson(const std::vector<BatchScene>& scenes,
                const std::vector<SceneOutcome>& outcomes,
                const std::vector<MethodRun>& methods,
                const RunLayout& layout) {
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
          RunJson(scenes[i], outcomes[i], layout, has_method_folders);
      if (outcomes[i].is_evaluated && !scene.contains("size")) {
        scene["size"] = {outcomes[i].width, outcomes[i].height};
        scene["range"] = {Number(outcomes[i].lowest_truth),
                          Number(outcomes[i].highest_truth)};
      }
    }
    scene["runs"] = runs;
    scene["comparison"] = outcomes[first].has_comparison_image;
    if (outcomes[first].has_left_image) {
      scene["image"] = {outcomes[first].left_image_width,
                        outcomes[first].left_image_height};
    }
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
                           const Ranking& ranking, const RunLayout& layout,
                           const PairedTests* paired) {
  const std::vector<float>& thresholds = layout.metrics.thresholds;
  const SceneImageList images = SceneImagesFor(thresholds);
  Json data;
  data["methods"] = Json::array();
  data["means"] = Json::array();
  for (const MethodRun& method : methods) {
    data["methods"].push_back(method.name);
    data["means"].push_back(MeansJson(method, layout));
  }
  data["blocks"] = BlocksJson(layout);
  data["curve_blocks"] = CurveBlocksJson(layout);
  data["keys"] = KeysJson(layout.keys);
  data["fields"] = FieldsJson(layout);
  data["images"] = ImagesJson(images, thresholds);
  data["figures"] = FiguresJson(images, thresholds);
  data["thresholds"] = thresholds;
  data["comparison"] = {
      {"file", EncodePathSegment(kComparisonFileName)},
      {"thumb", EncodePathSegment(ThumbnailFileName(kComparisonFileName))},
      {"threshold", thresholds[ComparisonThreshold(thresholds)]}};
  data["image"] = {
      {"file", EncodePathSegment(kLeftImageFileName)},
      {"thumb", EncodePathSegment(ThumbnailFileName(kLeftImageFileName))},
      {"caption", "left image"}};
  data["thumbnail_width"] = kThumbnailMaxWidth;
  Json errors = Json::array();
  for (const float error : ErrorCurveErrors(thresholds)) {
    errors.push_back(error);
  }
  data["curve_errors"] = errors;
  if (methods.size() > 1) data["ranking"] = RankingJson(ranking);
  if (paired) data["paired"] = PairedTestsJson(methods, *paired, layout);
  data["scenes"] = ScenesJson(scenes, outcomes, methods, layout);
  return EscapedForScript(
      data.dump(-1, ' ', false, Json::error_handler_t::replace));
}
