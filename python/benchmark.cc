#include <cmath>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_run.h"
#include "batch/json_metadata.h"
#include "batch/run_layout.h"
#include "batch/scene_list.h"
#include "batch/weighted_means.h"
#include "python/arrays.h"
#include "python/bindings.h"
#include "python/gil.h"
#include "python/metric_arguments.h"
#include "python/results.h"

namespace py = pybind11;

namespace {

std::vector<BatchScene> ReadManifestArgument(py::handle path_object) {
  const std::string path = ToPath(path_object);
  std::vector<BatchScene> scenes;
  std::string error;
  const bool is_read =
      WithoutGil([&] { return ReadManifest(path, &scenes, &error); });
  if (!is_read) {
    throw py::value_error("Cannot read the manifest: " + path + " (" + error +
                          ")");
  }
  return scenes;
}

std::string SceneField(const py::handle& scene, const char* key, size_t index) {
  if (!scene.contains(key)) {
    throw py::value_error("scene " + std::to_string(index) + " has no \"" +
                          key + "\"");
  }
  return ToPath(scene[key]);
}

std::string SceneError(size_t index, const std::string& text) {
  return "scene " + std::to_string(index) + ": " + text;
}

// A path of a scene that a manifest would take: not empty.
std::string NonEmptyPath(py::handle path, size_t index,
                         const std::string& what) {
  const std::string text = ToPath(path);
  if (text.empty()) {
    throw py::value_error(SceneError(index, what + " is empty"));
  }
  return text;
}

// The manifest's region:NAME columns as "regions", a dict of names to
// paths, and its runtime column as "runtime", read as the manifest reads
// them.
void AddRegionsAndRuntime(const py::handle& scene, size_t index,
                          BatchScene* batch_scene) {
  if (scene.contains("regions")) {
    const py::object regions = scene["regions"];
    if (!py::isinstance<py::dict>(regions)) {
      throw py::value_error(SceneError(
          index, "\"regions\" must be a dict of region names to paths"));
    }
    for (const auto& item : py::reinterpret_borrow<py::dict>(regions)) {
      if (!py::isinstance<py::str>(item.first)) {
        throw py::value_error(SceneError(
            index, "\"regions\" must be a dict of region names to paths"));
      }
      const std::string name = item.first.cast<std::string>();
      const std::string problem = RegionNameProblem(name);
      if (!problem.empty()) throw py::value_error(SceneError(index, problem));
      batch_scene->regions.push_back(
          {name,
           NonEmptyPath(item.second, index, "the region:" + name + " path")});
    }
  }
  if (scene.contains("runtime")) {
    batch_scene->runtime_path =
        NonEmptyPath(scene["runtime"], index, "the runtime path");
  }
}

std::string RegionNames(const BatchScene& scene) {
  std::string names;
  for (const SceneRegion& region : scene.regions) {
    names += (names.empty() ? "" : ", ") + region.name;
  }
  return names.empty() ? "none" : names;
}

// Every scene of a run has the blocks and fields of the first, as every
// line of a manifest has its columns.
void CheckSameColumns(const BatchScene& first, const BatchScene& scene,
                      size_t index) {
  bool is_same = first.regions.size() == scene.regions.size();
  for (size_t r = 0; is_same && r < scene.regions.size(); ++r) {
    is_same = first.regions[r].name == scene.regions[r].name;
  }
  if (!is_same) {
    throw py::value_error(
        SceneError(index, "the regions (" + RegionNames(scene) +
                              ") must be those of scene 0, in its order (" +
                              RegionNames(first) + ")"));
  }
  if (first.runtime_path.empty() != scene.runtime_path.empty()) {
    throw py::value_error(
        SceneError(index, "every scene has a \"runtime\", or none has"));
  }
}

// Scenes given as mappings with the manifest's columns: "scene",
// "reconstruction", "ground_truth", "mask" (or "non_occluded_ground_truth")
// and optionally "weight", "regions" and "runtime".
std::vector<BatchScene> ToScenes(py::handle list) {
  std::vector<BatchScene> scenes;
  size_t index = 0;
  for (const py::handle scene : list) {
    if (!py::isinstance<py::dict>(scene)) {
      throw py::value_error("scene " + std::to_string(index) +
                            " must be a dict with the keys scene, "
                            "reconstruction, ground_truth, mask and "
                            "optionally weight");
    }
    if (!scene.contains("scene")) {
      throw py::value_error("scene " + std::to_string(index) +
                            " has no \"scene\"");
    }
    BatchScene batch_scene;
    batch_scene.name =
        py::str(scene["scene"].cast<py::object>()).cast<std::string>();
    batch_scene.reconstruction_path =
        SceneField(scene, "reconstruction", index);
    batch_scene.ground_truth_path = SceneField(scene, "ground_truth", index);
    if (scene.contains("non_occluded_ground_truth")) {
      batch_scene.non_occluded_ground_truth_path =
          SceneField(scene, "non_occluded_ground_truth", index);
    } else {
      batch_scene.mask_path = SceneField(scene, "mask", index);
    }
    if (scene.contains("weight")) {
      batch_scene.weight = scene["weight"].cast<double>();
    }
    // The weighted means need what a manifest allows.
    if (!std::isfinite(batch_scene.weight) || batch_scene.weight < 0) {
      throw py::value_error("scene " + std::to_string(index) +
                            ": the weight must be a finite number of at "
                            "least 0");
    }
    AddRegionsAndRuntime(scene, index, &batch_scene);
    if (index > 0) CheckSameColumns(scenes.front(), batch_scene, index);
    scenes.push_back(batch_scene);
    ++index;
  }
  return scenes;
}

// The input paths of a scene, as the JSON's "inputs" gives them.
py::dict InputsDict(const BatchScene& scene) {
  py::dict inputs;
  for (const NamedInput& input : NamedInputsOf(scene)) {
    inputs[input.name.c_str()] = *input.path;
  }
  return inputs;
}

// The fields of a scene or of the means (which have no scale).
void AddFields(const RunLayout& layout, const int32_t* scale, double density,
               double time, double time_per_mp, py::dict* dict) {
  if (layout.has_scale && scale) (*dict)["scale"] = *scale;
  if (layout.has_density) (*dict)["density"] = density;
  if (layout.has_time) {
    (*dict)["time"] = time;
    (*dict)["time_per_mp"] = time_per_mp;
  }
}

// The JSON's "options" beside "non_occluded_ground_truth": the thresholds
// as their floats widened, the percentiles as given, the maximum disparity
// widened or None for none, and the further blocks and fields.
void AddLayoutOptions(const RunLayout& layout, py::dict* options) {
  const MetricOptions& metrics = layout.metrics;
  py::list thresholds;
  for (const float threshold : metrics.thresholds) {
    thresholds.append(static_cast<double>(threshold));
  }
  py::list percentiles;
  for (const Percentile& p : metrics.percentiles) percentiles.append(p.value);
  (*options)["thresholds"] = thresholds;
  (*options)["percentiles"] = percentiles;
  (*options)["outlier_rate"] = metrics.has_outlier_rate;
  if (std::isfinite(metrics.max_disparity)) {
    (*options)["max_disparity"] = static_cast<double>(metrics.max_disparity);
  } else {
    (*options)["max_disparity"] = py::none();
  }
  (*options)["scaled_reconstructions"] = layout.has_scale;
  (*options)["fill_holes"] = layout.has_density;
  py::list regions;
  for (const std::string& name : layout.region_names) regions.append(name);
  (*options)["regions"] = regions;
  py::list bins;
  for (const float bound : layout.disparity_bins) {
    bins.append(static_cast<double>(bound));
  }
  (*options)["disparity_bins"] = bins;
  (*options)["runtime"] = layout.has_time;
}

py::dict SceneDict(const BatchScene& scene, const SceneOutcome& outcome,
                   const RunLayout& layout) {
  py::dict dict;
  dict["scene"] = scene.name;
  dict["inputs"] = InputsDict(scene);
  dict["weight"] = scene.weight;
  dict["evaluated"] = outcome.is_evaluated;
  if (outcome.is_evaluated) {
    AddBlockDicts(layout.blocks, layout.keys, outcome.blocks, &dict);
    AddFields(layout, &outcome.scale, outcome.density, outcome.time,
              outcome.time_per_mp, &dict);
  }
  py::list messages;
  for (const std::string& message : outcome.messages) messages.append(message);
  dict["messages"] = messages;
  return dict;
}

py::dict EvaluateBenchmark(py::handle scenes_object, py::object jobs_object,
                           py::handle thresholds, py::handle percentiles,
                           bool outlier_rate, py::handle max_disparity,
                           bool scaled_reconstructions, bool fill_holes,
                           py::handle disparity_bins) {
  int jobs = std::max(1u, std::thread::hardware_concurrency());
  if (!jobs_object.is_none()) {
    jobs = jobs_object.cast<int>();
    if (jobs < 1) {
      throw py::value_error("jobs must be 1 or more, not " +
                            std::to_string(jobs));
    }
  }
  BatchOptions options;
  options.jobs = jobs;
  options.metrics =
      ToMetricOptions(thresholds, percentiles, outlier_rate, max_disparity);
  options.scales_reconstructions = scaled_reconstructions;
  options.fills_holes = fill_holes;
  if (!disparity_bins.is_none()) {
    options.disparity_bins = ToDisparityBins(disparity_bins);
  }
  const bool is_path = py::isinstance<py::str>(scenes_object) ||
                       py::isinstance<py::bytes>(scenes_object) ||
                       py::hasattr(scenes_object, "__fspath__");
  const std::vector<BatchScene> scenes =
      is_path ? ReadManifestArgument(scenes_object) : ToScenes(scenes_object);
  std::vector<SceneOutcome> outcomes;
  const bool is_run =
      WithoutGil([&] { return RunScenes(scenes, options, &outcomes); });
  // As the batch tool, which ends with this message.
  if (!is_run) throw std::bad_alloc();
  const WeightedMeans means = ComputeWeightedMeans(scenes, outcomes);
  const RunLayout layout = LayoutOfRun(scenes, options);
  py::list scene_list;
  for (size_t i = 0; i < scenes.size(); ++i) {
    scene_list.append(SceneDict(scenes[i], outcomes[i], layout));
  }
  // What the batch tool records of the run that made its JSON.
  py::dict report;
  report["schema_version"] = kJsonSchemaVersion;
  report["tool"] = "disparity-eval-batch";
  report["version"] = DISPARITY_EVAL_VERSION;
  py::dict run_options;
  run_options["non_occluded_ground_truth"] =
      !scenes.empty() && !scenes[0].non_occluded_ground_truth_path.empty();
  AddLayoutOptions(layout, &run_options);
  report["options"] = run_options;
  report["scenes"] = scene_list;
  if (means.has_means) {
    py::dict mean;
    AddBlockDicts(layout.blocks, layout.keys, means.blocks, &mean);
    AddFields(layout, nullptr, means.density, means.time, means.time_per_mp,
              &mean);
    report["weighted_mean"] = mean;
  } else {
    report["weighted_mean"] = py::none();
  }
  return report;
}

}  // namespace

void BindBenchmark(py::module_& module) {
  module.def(
      "evaluate_benchmark", &EvaluateBenchmark, py::arg("scenes"),
      py::kw_only(), py::arg("jobs") = py::none(),
      py::arg("thresholds") = py::none(), py::arg("percentiles") = py::none(),
      py::arg("outlier_rate") = false, py::arg("max_disparity") = py::none(),
      py::arg("scaled_reconstructions") = false, py::arg("fill_holes") = false,
      py::arg("disparity_bins") = py::none(),
      R"doc(Evaluates every scene of a benchmark as disparity-eval-batch does.

scenes: the path of a manifest (as disparity-eval-batch --manifest takes
  it), or a list of dicts with the manifest's columns: "scene",
  "reconstruction", "ground_truth", "mask" (paths, relative to the working
  directory) and optionally "weight" (default 1), "regions" ({name: mask
  path}, as the manifest's region:NAME columns) and "runtime" (the path of
  the run time file); as every line of a manifest has its columns, every
  scene must have the regions of the first, in its order, and a runtime
  when the first has one.
jobs: scenes evaluated at a time (default: the number of cores); the
  results do not depend on it.
thresholds, percentiles, outlier_rate, max_disparity: the metrics, as
  evaluate() takes them and disparity-eval-batch --thresholds,
  --percentiles, --outlier-rate and --max-disparity do.
scaled_reconstructions, fill_holes, disparity_bins: the further blocks
  and fields of --scaled-reconstructions, --fill-holes and
  --disparity-bins, taken as evaluate() takes scaled_reconstruction,
  fill_holes and disparity_bins.

Returns what disparity-eval-batch --json writes, as Python objects:
{"options": {..., "thresholds", "percentiles", "outlier_rate",
"max_disparity", ...}, "scenes": [{"scene", "weight", "evaluated",
"non_occluded", "all", "messages"}, ...], "weighted_mean": {"non_occluded",
"all"} or None}, each block with the keys metric_keys() gives, every
number the same double, with inf where the JSON has null. Regions,
run times and the options above add their blocks and fields, as in the
JSON (a block of the group "filled" under scene["filled"]["all"]). A
scene that cannot be read is "evaluated": False with the tool's message, as
in the JSON. Raises ValueError for a manifest that cannot be read or an
option evaluate() refuses. The GIL is released while the scenes run.)doc");
}
