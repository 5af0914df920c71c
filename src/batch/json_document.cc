#include "batch/json_document.h"

#include "batch/scene_fields.h"
#include "evaluation/block_counts.h"
#include "evaluation/error_curve.h"

namespace {

using nlohmann::json;

json BlockJson(const MetricValues& values, const MetricKeys& keys) {
  json block = json::object();
  for (size_t m = 0; m < keys.size(); ++m) block[keys[m]] = values[m];
  return block;
}

// Each block's value made by `block_json(b)` under its id, or its group
// and id.
template <typename BlockJsonOf>
void AddEachBlock(const RunLayout& layout, BlockJsonOf block_json,
                  json* place) {
  for (size_t b = 0; b < layout.blocks.size(); ++b) {
    const SceneBlockName& name = layout.blocks[b];
    json& group = name.group.empty() ? *place : (*place)[name.group];
    group[name.id] = block_json(b);
  }
}

// Each block of `blocks` under its id, or its group and id. A block
// without values, a mean over no scene, is null.
void AddBlocks(const std::vector<MetricValues>& blocks, const RunLayout& layout,
               json* place) {
  AddEachBlock(
      layout,
      [&](size_t b) {
        return blocks[b].empty() ? json(nullptr)
                                 : BlockJson(blocks[b], layout.keys);
      },
      place);
}

// A scene's "counts": each block's counts, keyed as its blocks are.
json CountsJson(const std::vector<BlockCounts>& counts,
                const RunLayout& layout) {
  const MetricKeys keys = CountKeysOf(layout.metrics);
  json place = json::object();
  AddEachBlock(
      layout,
      [&](size_t b) {
        const std::vector<uint64_t> values =
            CountValuesOf(counts[b], layout.metrics);
        json block = json::object();
        for (size_t k = 0; k < keys.size(); ++k) block[keys[k]] = values[k];
        return block;
      },
      &place);
  return place;
}

// "weighted_mean_scenes": over how many scenes each block's mean is, or
// null without means.
json MeanScenesJson(const WeightedMeans& means, const RunLayout& layout) {
  if (!means.has_means) return nullptr;
  json place = json::object();
  AddEachBlock(
      layout, [&](size_t b) { return means.block_scenes[b]; }, &place);
  return place;
}

// A field's value, a whole number as one.
json FieldJson(const SceneField& field, double value) {
  return field.is_whole ? json(static_cast<int64_t>(value)) : json(value);
}

// The fields of a scene or of the means (FieldValuesOf, MeanFieldValuesOf).
void AddFields(const std::vector<FieldValue>& fields, json* place) {
  for (const FieldValue& field : fields) {
    (*place)[field.field->key] = FieldJson(*field.field, field.value);
  }
}

json CurvesJson(const ErrorCurve& non_occluded, const ErrorCurve& all) {
  json curves;
  curves["non_occluded"] = non_occluded;
  curves["all"] = all;
  return curves;
}

// The options that change the numbers. No maximum disparity is null, not
// an infinite one, and so is no mark of a missing ground-truth value.
json OptionsJson(const JsonMetadata& metadata) {
  const RunLayout& layout = metadata.layout;
  const MetricOptions& metrics = layout.metrics;
  json options;
  options["non_occluded_ground_truth"] = metadata.has_non_occluded_ground_truth;
  json thresholds = json::array();
  for (const float threshold : metrics.thresholds) {
    thresholds.push_back(threshold);
  }
  json percentiles = json::array();
  for (const Percentile& p : metrics.percentiles)
    percentiles.push_back(p.value);
  options["thresholds"] = thresholds;
  options["percentiles"] = percentiles;
  options["outlier_rate"] = metrics.has_outlier_rate;
  options["dense"] = metrics.has_dense;
  options["max_disparity"] = std::isfinite(metrics.max_disparity)
                                 ? json(metrics.max_disparity)
                                 : json(nullptr);
  options["scaled_reconstructions"] = layout.scales_reconstruction;
  options["fill_holes"] = layout.fills_holes;
  options["regions"] = layout.region_names;
  json bins = json::array();
  for (const float bound : layout.disparity_bins) bins.push_back(bound);
  options["disparity_bins"] = bins;
  options["runtime"] = layout.has_time;
  options["ground_truth_invalid"] = layout.has_ground_truth_invalid
                                        ? json(layout.ground_truth_invalid)
                                        : json(nullptr);
  return options;
}

// The paths as the tool opened them; the mask's or the non-occluded
// ground truth's, whichever the scene has.
json InputsJson(const BatchScene& scene) {
  json inputs = json::object();
  for (const NamedInput& input : NamedInputsOf(scene)) {
    inputs[input.name] = *input.path;
  }
  return inputs;
}

json SceneJson(const BatchScene& scene, const SceneOutcome& outcome,
               const RunLayout& layout, bool has_methods,
               const JsonContent& content) {
  json place;
  place["scene"] = scene.name;
  if (has_methods) place["method"] = scene.method;
  place["inputs"] = InputsJson(scene);
  place["weight"] = scene.weight;
  place["evaluated"] = outcome.is_evaluated;
  if (outcome.is_evaluated) {
    AddBlocks(outcome.blocks, layout, &place);
    // Every outcome of a run has them; one made otherwise may not.
    if (outcome.counts.size() == layout.blocks.size()) {
      place["counts"] = CountsJson(outcome.counts, layout);
    }
    AddFields(FieldValuesOf(layout, outcome), &place);
    if (content.has_error_curves) {
      place["error_curve"] =
          CurvesJson(outcome.non_occluded_curve, outcome.all_curve);
    }
  }
  place["messages"] = outcome.messages;
  return place;
}

json ScenesJson(const std::vector<BatchScene>& scenes,
                const std::vector<SceneOutcome>& outcomes,
                const RunLayout& layout, bool has_methods,
                const JsonContent& content) {
  json list = json::array();
  for (size_t i = 0; i < scenes.size(); ++i) {
    list.push_back(
        SceneJson(scenes[i], outcomes[i], layout, has_methods, content));
  }
  return list;
}

// One method's means, or null without any.
json MeansJson(const WeightedMeans& means, const RunLayout& layout,
               const JsonContent& content) {
  if (!means.has_means) return nullptr;
  json place;
  AddBlocks(means.blocks, layout, &place);
  AddFields(MeanFieldValuesOf(layout, means), &place);
  if (content.has_error_curves) {
    place["error_curve"] =
        CurvesJson(means.non_occluded_curve, means.all_curve);
  }
  return place;
}

// One method's pooled means, or null without any.
json PooledJson(const PooledMeans& pooled, const RunLayout& layout) {
  if (!pooled.has_means) return nullptr;
  json place;
  AddBlocks(pooled.blocks, layout, &place);
  if (pooled.has_percentiles) return place;
  // Not asked for: null, as a value that is not there.
  const size_t percentiles = layout.metrics.percentiles.size();
  for (const SceneBlockName& name : layout.blocks) {
    json& block =
        name.group.empty() ? place[name.id] : place[name.group][name.id];
    if (!block.is_object()) continue;
    for (size_t k = layout.keys.size() - percentiles; k < layout.keys.size();
         ++k) {
      block[layout.keys[k]] = nullptr;
    }
  }
  return place;
}

// With several methods, "methods" names them and "weighted_mean" holds
// each one's means by name; with one, "weighted_mean" holds its means.
// "weighted_mean_scenes" beside it has the same shape.
void AddMeans(const std::vector<MethodRun>& methods, const RunLayout& layout,
              const JsonContent& content, json* document) {
  if (methods.size() == 1) {
    (*document)["weighted_mean"] = MeansJson(methods[0].means, layout, content);
    (*document)["weighted_mean_scenes"] =
        MeanScenesJson(methods[0].means, layout);
    if (content.has_pooled) {
      (*document)["pooled"] = PooledJson(methods[0].pooled, layout);
    }
    return;
  }
  (*document)["methods"] = json::array();
  (*document)["weighted_mean"] = json::object();
  (*document)["weighted_mean_scenes"] = json::object();
  for (const MethodRun& method : methods) {
    (*document)["methods"].push_back(method.name);
    (*document)["weighted_mean"][method.name] =
        MeansJson(method.means, layout, content);
    (*document)["weighted_mean_scenes"][method.name] =
        MeanScenesJson(method.means, layout);
    if (content.has_pooled) {
      (*document)["pooled"][method.name] = PooledJson(method.pooled, layout);
    }
  }
}

json CurveErrorsJson(const RunLayout& layout) {
  json errors = json::array();
  for (const float error : ErrorCurveErrors(layout.metrics.thresholds)) {
    errors.push_back(error);
  }
  return errors;
}

}  // namespace

JsonMetadata RunMetadata(const std::vector<BatchScene>& scenes,
                         const RunLayout& layout, const std::string& version) {
  JsonMetadata metadata;
  metadata.tool_name = kBatchToolName;
  metadata.tool_version = version;
  metadata.has_non_occluded_ground_truth =
      !scenes.empty() && HasNonOccludedGroundTruth(scenes[0]);
  metadata.layout = layout;
  return metadata;
}

json RunJsonDocument(const std::vector<BatchScene>& scenes,
                     const std::vector<SceneOutcome>& outcomes,
                     const std::vector<MethodRun>& methods,
                     const JsonMetadata& metadata, const JsonContent& content) {
  const RunLayout& layout = metadata.layout;
  const bool has_methods = methods.size() > 1;
  json document;
  document["schema_version"] = kJsonSchemaVersion;
  document["tool"] = metadata.tool_name;
  document["version"] = metadata.tool_version;
  document["options"] = OptionsJson(metadata);
  document["scenes"] =
      ScenesJson(scenes, outcomes, layout, has_methods, content);
  AddMeans(methods, layout, content, &document);
  if (content.paired) {
    document["paired"] = PairedTestsJson(methods, *content.paired, layout);
  }
  if (content.has_error_curves) {
    document["error_curve_errors"] = CurveErrorsJson(layout);
  }
  return document;
}
