#include "batch/json_report.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "evaluation/result_report.h"
#include "io/whole_file.h"

namespace {

nlohmann::json BlockJson(const EvaluationResult& result) {
  nlohmann::json block = nlohmann::json::object();
  for (const MetricField& metric : kMetricFields) {
    const double value = result.*metric.field;
    block[metric.key] =
        std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(nullptr);
  }
  return block;
}

// The paths as the tool opened them; the mask's or the non-occluded
// ground truth's, whichever the scene has.
nlohmann::json InputsJson(const BatchScene& scene) {
  nlohmann::json inputs;
  inputs["reconstruction"] = scene.reconstruction_path;
  inputs["ground_truth"] = scene.ground_truth_path;
  if (scene.non_occluded_ground_truth_path.empty()) {
    inputs["mask"] = scene.mask_path;
  } else {
    inputs["non_occluded_ground_truth"] = scene.non_occluded_ground_truth_path;
  }
  return inputs;
}

}  // namespace

bool WriteJsonReport(const std::string& path,
                     const std::vector<BatchScene>& scenes,
                     const std::vector<SceneOutcome>& outcomes,
                     const WeightedMeans& means, const JsonMetadata& metadata) {
  nlohmann::json report;
  report["schema_version"] = kJsonSchemaVersion;
  report["tool"] = metadata.tool_name;
  report["version"] = metadata.tool_version;
  report["options"]["non_occluded_ground_truth"] =
      metadata.has_non_occluded_ground_truth;
  report["scenes"] = nlohmann::json::array();
  for (size_t i = 0; i < scenes.size(); ++i) {
    nlohmann::json scene;
    scene["scene"] = scenes[i].name;
    scene["inputs"] = InputsJson(scenes[i]);
    scene["weight"] = scenes[i].weight;
    scene["evaluated"] = outcomes[i].is_evaluated;
    if (outcomes[i].is_evaluated) {
      scene["non_occluded"] = BlockJson(outcomes[i].non_occluded);
      scene["all"] = BlockJson(outcomes[i].all);
    }
    scene["messages"] = outcomes[i].messages;
    report["scenes"].push_back(scene);
  }
  if (means.has_means) {
    report["weighted_mean"]["non_occluded"] = BlockJson(means.non_occluded);
    report["weighted_mean"]["all"] = BlockJson(means.all);
  } else {
    report["weighted_mean"] = nullptr;
  }
  // Invalid UTF-8 in a scene name or message is replaced, not thrown at.
  return WriteWholeFile(
      path,
      report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) +
          '\n');
}
