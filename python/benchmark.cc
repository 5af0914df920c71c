/*
 * Runs a whole benchmark for Python and returns its document as a dict. EvaluateBenchmark converts
 * and checks the options, reads the scenes from a manifest or a list, and settles the layout and
 * the ranking key before the first scene runs. The scenes then run, and their outcomes pass
 * through the optional pooled means, the split by method and the optional paired tests into one
 * JSON document. Python objects are handled while the GIL is held, and the file reading and the
 * building of the document happen while it is released. ToBatchOptions is kept apart from the rest
 * so that other code can build the same options.
 */
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_run.h"
#include "batch/json_document.h"
#include "batch/manifest.h"
#include "batch/methods.h"
#include "batch/paired_tests.h"
#include "batch/pooled_means.h"
#include "batch/ranking.h"
#include "batch/run_layout.h"
#include "batch/scene_list.h"
#include "python/arrays.h"
#include "python/benchmark_options.h"
#include "python/bindings.h"
#include "python/documents.h"
#include "python/gil.h"
#include "python/interruptible_run.h"
#include "python/metric_arguments.h"
#include "python/scene_dicts.h"
#include "python/whole_numbers.h"

namespace py = pybind11;

namespace {

constexpr char kEvaluateBenchmarkDoc[] =
    R"doc(Evaluates every scene of a benchmark as disparity-eval-batch does.

scenes: the path of a manifest (as disparity-eval-batch --manifest takes
  it), or a list of dicts with the manifest's columns as keys: "scene",
  "reconstruction", "ground_truth", "mask" or "non_occluded_ground_truth"
  (paths, relative to the working directory), and optionally "method",
  "weight" (a number, or a decimal text as a manifest writes it; default
  1), "regions" ({name: mask path}, as the manifest's region:NAME columns)
  and "runtime" (the path of the run time file). The list is checked as a
  manifest is: names, duplicates, one weight per scene, paths of valid
  UTF-8 without a NUL, and every scene with the inputs of the first (a
  method, the regions in their order, a run time, when the first has
  them); an unknown key is refused. In place of a path, a map or mask
  may be an array (numpy, or anything numpy reads, such as a torch
  tensor), converted as evaluate() converts its arguments and checked
  as a file is (a mask of another shape fails its scene); "mask" may be
  None, every pixel with a ground truth then non-occluded; "runtime" may
  be a number of seconds. Only the inputs read from files are listed in
  a scene's "inputs". The arrays must not change while the call runs.
jobs: scenes evaluated at a time, 1 to 1024 (default: the number of
  cores); the results do not depend on it.
thresholds, percentiles, outlier_rate, max_disparity: the metrics, as
  evaluate() takes them and disparity-eval-batch --thresholds,
  --percentiles, --outlier-rate and --max-disparity do.
scaled_reconstructions, fill_holes, disparity_bins: the further blocks
  and fields of --scaled-reconstructions, --fill-holes and
  --disparity-bins, taken as evaluate() takes scaled_reconstruction,
  fill_holes and disparity_bins.
error_curves: each block's error curve, as --error-curves adds them.
pooled: also "pooled", the means over all pixels of all scenes, each
  pixel once, as --pooled adds them; each scene is read a second time.
max_pixels: a scene whose maps declare more pixels fails before they are
  read, as with --max-pixels (1 to 2147483647).
rank_by: the key of the paired tests, "BLOCK.KEY" as --rank-by takes it
  (default non_occluded.bad_2_0, or the first threshold's key).
paired: with several methods, the paired tests between them, as --paired
  adds them to the JSON ("paired").
progress: None, or a function called as progress(started, total, scene)
  before each scene starts (started counts it, total the scenes); the
  scene starts when it returns, and an exception it raises stops the run
  as Ctrl-C does.
dense: the dense rates of --dense, as evaluate() takes it.
ground_truth_invalid: a ground-truth value taken for no value, as
  --ground-truth-invalid takes it and evaluate() does.

Returns what disparity-eval-batch --json writes for the same scenes and
options, as json.load gives it, but with inf where the file has null for
an infinite value: the options, the scenes (with several methods each
with its "method", and "methods" listing them), their blocks and fields,
and the weighted means ("weighted_mean", by method with several, None
without means), with "weighted_mean_scenes", the number of scenes each
block's mean is over; each scene's "counts" of every block. A scene that
cannot be read is "evaluated": False with the tool's message, as in the
JSON.

Ctrl-C stops the run: no scene starts after it, the scenes under way
finish, and KeyboardInterrupt is raised. The GIL is released while the
scenes run. Raises ValueError, before any scene is evaluated, for a
manifest or list that the tool would refuse ("scene N: REASON" for a
list) and for an option it refuses.)doc";

// The path becomes a std::string while the GIL is still held, and the manifest is read without it.
// The failure comes back as a flag and a text, so the Python exception is thrown only once the GIL
// is held again.
std::vector<BatchScene> ReadManifestArgument(py::handle path_object) {
  const std::string path = ToPath(path_object);
  std::vector<BatchScene> scenes;
  std::string error;
  const bool is_read =
      WithoutGil([&] { return ReadManifest(path, &scenes, &error); });
  if (!is_read) {
    ThrowEscapedValueError("Cannot read the manifest: " + path + " (" + error +
                           ")");
  }
  return scenes;
}

// Text, bytes and path objects such as pathlib.Path, which has __fspath__, mean a manifest;
// anything else is taken as a list of scenes.
bool IsManifestPath(py::handle scenes) {
  return py::isinstance<py::str>(scenes) || py::isinstance<py::bytes>(scenes) ||
         py::hasattr(scenes, "__fspath__");
}

// The key of rank_by (as --rank-by reads it) for the paired tests, which
// need two methods; refused before any scene runs.
BlockKey PairedKey(const std::vector<BatchScene>& scenes,
                   const RunLayout& layout, py::handle rank_by, bool paired) {
  // The default stays in place when rank_by is None; otherwise ParseBlockKey replaces it.
  BlockKey key = DefaultRankKey(layout);
  // The order of the tests matters: None skips the parsing, and a value that is not a str is
  // refused before the cast, which would throw an error of its own.
  if (!rank_by.is_none() &&
      (!py::isinstance<py::str>(rank_by) ||
       !ParseBlockKey(rank_by.cast<std::string>(), layout, &key))) {
    // py::str() takes an object of any type, so the message can show the refused value even when
    // it is not text. The example in it is the default key of this run.
    throw py::value_error("rank_by takes BLOCK.KEY, such as " +
                          BlockKeyName(DefaultRankKey(layout), layout) + ": " +
                          py::str(rank_by).cast<std::string>());
  }
  // Tested apart from rank_by, so a malformed key is refused even when no paired tests are asked
  // for.
  if (paired && CountMethods(scenes) < 2) {
    throw py::value_error("paired needs two methods or more");
  }
  return key;
}

}  // namespace

// Leaves the number of jobs at its default, because that does not change the results;
// EvaluateBenchmark sets it afterwards. None for max_pixels, disparity_bins or
// ground_truth_invalid likewise leaves what BatchOptions starts with.
BatchOptions ToBatchOptions(py::handle thresholds, py::handle percentiles,
                            bool outlier_rate, py::handle max_disparity,
                            bool scaled_reconstructions, bool fill_holes,
                            py::handle disparity_bins, py::handle max_pixels,
                            py::handle ground_truth_invalid, bool dense) {
  BatchOptions options;
  if (!max_pixels.is_none()) {
    options.max_pixels =
        ToWholeNumber(max_pixels, "max_pixels", kMaxPixelLimit);
  }
  options.metrics =
      ToMetricOptions(thresholds, percentiles, outlier_rate, max_disparity);
  // Must follow the assignment above, which replaces the whole of options.metrics and would reset
  // the flag.
  options.metrics.has_dense = dense;
  options.scales_reconstruction = scaled_reconstructions;
  options.fills_holes = fill_holes;
  if (!disparity_bins.is_none()) {
    options.disparity_bins = ToDisparityBins(disparity_bins);
  }
  if (!ground_truth_invalid.is_none()) {
    // A flag of its own is needed because 0 is a value callers do pass, so the number alone could
    // not tell whether one was given.
    options.has_ground_truth_invalid = true;
    options.ground_truth_invalid = ToGroundTruthInvalid(ground_truth_invalid);
  }
  return options;
}

namespace {

py::object EvaluateBenchmark(py::handle scenes_object, py::handle jobs,
                             py::handle thresholds, py::handle percentiles,
                             bool outlier_rate, py::handle max_disparity,
                             bool scaled_reconstructions, bool fill_holes,
                             py::handle disparity_bins, bool error_curves,
                             py::handle max_pixels, py::handle progress,
                             py::handle rank_by, bool paired,
                             py::handle ground_truth_invalid, bool pooled,
                             bool dense) {
  BatchOptions options =
      ToBatchOptions(thresholds, percentiles, outlier_rate, max_disparity,
                     scaled_reconstructions, fill_holes, disparity_bins,
                     max_pixels, ground_truth_invalid, dense);
  // hardware_concurrency() may return 0 when the number of cores is unknown, which becomes 1 here,
  // and a count above kMaxJobs is cut to it. A number given by the caller is not cut but checked
  // against the same limit.
  options.jobs =
      jobs.is_none()
          ? static_cast<int>(std::min<unsigned>(
                std::max(1u, std::thread::hardware_concurrency()), kMaxJobs))
          : static_cast<int>(ToWholeNumber(jobs, "jobs", kMaxJobs));
  // Refused here, before the scenes are read, so that a wrong type does not surface only when the
  // first scene is about to start.
  if (!progress.is_none() && !PyCallable_Check(progress.ptr())) {
    throw py::value_error("progress takes a function or None, not " +
                          py::repr(progress).cast<std::string>());
  }
  // The arrays of the scene dicts, held until the run is over.
  py::list arrays;
  // Only the list form can bring arrays along. ToSceneList puts them into `arrays`, which must
  // therefore outlive the run and the second reading of the scenes for the pooled means.
  const std::vector<BatchScene> scenes =
      IsManifestPath(scenes_object) ? ReadManifestArgument(scenes_object)
                                    : ToSceneList(scenes_object, &arrays);
  const RunLayout layout = LayoutOfRun(scenes, options);
  // Computed even when paired is false, so that a wrong rank_by is reported before the long part
  // of the work.
  const BlockKey rank_key = PairedKey(scenes, layout, rank_by, paired);
  PooledHistograms histograms;
  // The null pointer tells the run that no histograms are wanted; with pooled they are filled here
  // and used by ComputePooledMeans below.
  std::vector<SceneOutcome> outcomes = RunScenesInterruptibly(
      scenes, options, progress, pooled ? &histograms : nullptr);
  JsonContent content;
  content.has_error_curves = error_curves;
  content.has_pooled = pooled;
  // Declared outside the lambda because content keeps only a pointer to it, which RunJsonDocument
  // follows. Inside the `if` below it would be gone by then.
  PairedTests tests;
  // Nothing in this block may touch a Python object, as the GIL is released. The document is a
  // plain C++ value until ToBenchmarkResult converts it.
  const nlohmann::json document = WithoutGil([&] {
    std::vector<PooledMeans> pooled_means;
    if (pooled) {
      // Has to come before SplitByMethod, which takes both the outcomes and the pooled means; this
      // call may still change the outcomes, as it gets them by pointer.
      ComputePooledMeans(scenes, options, histograms, &outcomes, &pooled_means);
    }
    // Without pooled the list of pooled means is simply empty here.
    const std::vector<MethodRun> methods =
        SplitByMethod(scenes, outcomes, &pooled_means);
    if (paired) {
      tests = ComparePairs(methods, layout, rank_key);
      content.paired = &tests;
    }
    return RunJsonDocument(scenes, outcomes, methods,
                           RunMetadata(scenes, layout, DISPARITY_EVAL_VERSION),
                           content);
  });
  // Back under the GIL, which creating the Python dict needs.
  return ToBenchmarkResult(document);
}

}  // namespace

void BindBenchmark(py::module_& module) {
  // pybind11 matches these names to the parameters of EvaluateBenchmark by position, so both lists
  // must keep the same order. Swapping two neighbours of the same type, such as max_pixels and
  // progress, would still compile and would mix up the callers' values. All arguments after scenes
  // can be given by keyword only, which leaves room to add more.
  module.def(
      "evaluate_benchmark", &EvaluateBenchmark, py::arg("scenes"),
      py::kw_only(), py::arg("jobs") = py::none(),
      py::arg("thresholds") = py::none(), py::arg("percentiles") = py::none(),
      py::arg("outlier_rate") = false, py::arg("max_disparity") = py::none(),
      py::arg("scaled_reconstructions") = false, py::arg("fill_holes") = false,
      py::arg("disparity_bins") = py::none(), py::arg("error_curves") = false,
      py::arg("max_pixels") = py::none(), py::arg("progress") = py::none(),
      py::arg("rank_by") = py::none(), py::arg("paired") = false,
      py::arg("ground_truth_invalid") = py::none(), py::arg("pooled") = false,
      py::arg("dense") = false, kEvaluateBenchmarkDoc);
}
