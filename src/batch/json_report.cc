#include "batch/json_report.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "evaluation/result_report.h"
#include "io/whole_file.h"

namespace {

nlohmann::json Number(double value) {
  return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(nullptr);
}

nlohmann::json BlockJson(const MetricValues& values, const MetricKeys& keys) {
  nlohmann::json block = nlohmann::json::object();
  for (size_t m = 0; m < keys.size(); ++m) block[keys[m]] = Number(values[m]);
  return block;
}

// Each block of `blocks` under its id, or its group and id.
void AddBlocks(const std::vector<MetricValues>& blocks, const RunLayout& layout,
               nlohmann::json* json) {
  for (size_t b = 0; b < layout.blocks.size(); ++b) {
    const SceneBlockName& name = layout.blocks[b];
    nlohmann::json& place = name.group.empty() ? *json : (*json)[name.group];
    place[name.id] = BlockJson(blocks[b], layout.keys);
  }
}

void AddLayoutOptions(const RunLayout& layout, nlohmann::json* options) {
  const MetricOptions& metrics = layout.metrics;
  nlohmann::json thresholds = nlohmann::json::array();
  for (const float threshold : metrics.thresholds) {
    thresholds.push_back(threshold);
  }
  nlohmann::json percentiles = nlohmann::json::array();
  for (const Percentile& p : metrics.percentiles)
    percentiles.push_back(p.value);
  (*options)["thresholds"] = thresholds;
  (*options)["percentiles"] = percentiles;
  (*options)["outlier_rate"] = metrics.has_outlier_rate;
  (*options)["max_disparity"] = Number(metrics.max_disparity);
  (*options)["scaled_reconstructions"] = layout.has_scale;
  (*options)["fill_holes"] = layout.has_density;
  (*options)["regions"] = layout.region_names;
  nlohmann::json bins = nlohmann::json::array();
  for (const float bound : layout.disparity_bins) bins.push_back(bound);
  (*options)["disparity_bins"] = bins;
  (*options)["runtime"] = layout.has_time;
}

// The fields of a scene or of the means; a mean has no scale.
void AddFields(const RunLayout& layout, const int32_t* scale, double density,
               double time, double time_per_mp, nlohmann::json* json) {
  if (layout.has_scale && scale) (*json)["scale"] = *scale;
  if (layout.has_density) (*json)["density"] = Number(density);
  if (layout.has_time) {
    (*json)["time"] = Number(time);
    (*json)["time_per_mp"] = Number(time_per_mp);
  }
}

// The paths as the tool opened them; the mask's or the non-occluded
// ground truth's, whichever the scene has.
nlohmann::json InputsJson(const BatchScene& scene) {
  nlohmann::json inputs;
  for (const NamedInput& input : NamedInputsOf(scene)) {
    inputs[input.name] = *input.path;
  }
  return inputs;
}

nlohmann::json CurvesJson(const ErrorCurve& non_occluded,
                          const ErrorCurve& all) {
  nlohmann::json curves;
  curves["non_occluded"] = non_occluded;
  curves["all"] = all;
  return curves;
}

nlohmann::json MeansJson(const WeightedMeans& means, const RunLayout& layout,
                         const JsonContent& content) {
  if (!means.has_means) return nullptr;
  nlohmann::json json;
  AddBlocks(means.blocks, layout, &json);
  AddFields(layout, nullptr, means.density, means.time, means.time_per_mp,
            &json);
  if (content.has_error_curves) {
    json["error_curve"] = CurvesJson(means.non_occluded_curve, means.all_curve);
  }
  return json;
}

}  // namespace

bool WriteJsonReport(const std::string& path,
                     const std::vector<BatchScene>& scenes,
                     const std::vector<SceneOutcome>& outcomes,
                     const WeightedMeans& means, const JsonMetadata& metadata) {
  MethodRun run;
  run.means = means;
  return WriteMethodsJsonReport(path, scenes, outcomes, {run}, metadata,
                                JsonContent());
}

bool WriteMethodsJsonReport(const std::string& path,
                            const std::vector<BatchScene>& scenes,
                            const std::vector<SceneOutcome>& outcomes,
                            const std::vector<MethodRun>& methods,
                            const JsonMetadata& metadata,
                            const JsonContent& content) {
  const bool has_methods = methods.size() > 1;
  const RunLayout& layout = metadata.layout;
  nlohmann::json report;
  report["schema_version"] = kJsonSchemaVersion;
  report["tool"] = metadata.tool_name;
  report["version"] = metadata.tool_version;
  report["options"]["non_occluded_ground_truth"] =
      metadata.has_non_occluded_ground_truth;
  AddLayoutOptions(layout, &report["options"]);
  report["scenes"] = nlohmann::json::array();
  for (size_t i = 0; i < scenes.size(); ++i) {
    nlohmann::json scene;
    scene["scene"] = scenes[i].name;
    if (has_methods) scene["method"] = scenes[i].method;
    scene["inputs"] = InputsJson(scenes[i]);
    scene["weight"] = scenes[i].weight;
    scene["evaluated"] = outcomes[i].is_evaluated;
    if (outcomes[i].is_evaluated) {
      const SceneOutcome& outcome = outcomes[i];
      AddBlocks(outcome.blocks, layout, &scene);
      AddFields(layout, &outcome.scale, outcome.density, outcome.time,
                outcome.time_per_mp, &scene);
      if (content.has_error_curves) {
        scene["error_curve"] =
            CurvesJson(outcomes[i].non_occluded_curve, outcomes[i].all_curve);
      }
    }
    scene["messages"] = outcomes[i].messages;
    report["scenes"].push_back(scene);
  }
  if (has_methods) {
    report["methods"] = nlohmann::json::array();
    report["weighted_mean"] = nlohmann::json::object();
    for (const MethodRun& method : methods) {
      report["methods"].push_back(method.name);
      report["weighted_mean"][method.name] =
          MeansJson(method.means, layout, content);
    }
  } else {
    report["weighted_mean"] = MeansJson(methods[0].means, layout, content);
  }
  if (content.has_error_curves) {
    nlohmann::json errors = nlohmann::json::array();
    for (const float error : ErrorCurveErrors()) errors.push_back(error);
    report["error_curve_errors"] = errors;
  }
  // Invalid UTF-8 in a scene name or message is replaced, not thrown at.
  return WriteWholeFile(
      path,
      report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) +
          '\n');
}
