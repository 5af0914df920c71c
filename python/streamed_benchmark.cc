// Benchmark: a benchmark built from a loop, one scene at a time, whose
// result is evaluate_benchmark()'s for the same scenes.

#include <memory>
#include <string>

#include "batch/json_metadata.h"
#include "batch/json_report.h"
#include "batch/streamed_run.h"
#include "python/arrays.h"
#include "python/benchmark_options.h"
#include "python/bindings.h"
#include "python/documents.h"
#include "python/gil.h"
#include "python/scene_dicts.h"

namespace py = pybind11;

namespace {

// The 4 bytes per covered pixel add up over the scenes: 100 fully covered scenes of 1 megapixel
// hold about 400 MB with the defaults of pooled=True. The delimiter "doc" lets the text contain
// quotes and parentheses as they are.
constexpr char kBenchmarkDoc[] =
    R"doc(A benchmark built one scene at a time, as a validation loop gives them.

  bench = disparity_eval.Benchmark(pooled=True)
  for name, prediction, truth in loader:
      bench.add(name, prediction, truth)
  bench.result()          # what evaluate_benchmark() returns
  bench.to_json("results.json")

The options are evaluate_benchmark()'s that change the numbers, as
keywords: thresholds, percentiles, outlier_rate, max_disparity,
scaled_reconstructions, fill_holes, disparity_bins, dense,
ground_truth_invalid, max_pixels, error_curves and pooled; and
pooled_percentiles (default True).

Each add() evaluates its scene at once and keeps no map after it returns,
only the scene's numbers. The pooled percentiles need every covered
error, so with pooled=True the Benchmark keeps 4 bytes per covered pixel
of each scene (about 4 MB per megapixel) unless pooled_percentiles=False:
the pooled percentiles are then None and every other pooled value stays
exact. The pooled percentiles of every block are kept, the batch tool's
for the same scenes: with regions, disparity_bins or fill_holes, also 4
bytes per covered pixel of each region's block, each range's and, with
fill_holes, of the filled blocks. Raises ValueError for an option the
batch tool refuses.)doc";

constexpr char kAddDoc[] =
    R"doc(Evaluates one scene and adds it to the benchmark.

scene: the scene's name; method: its method's (None for a benchmark of
  one method; the first scene decides, as a manifest's header does).
reconstruction, ground_truth: 2-D maps as evaluate() takes them (numpy
  arrays, anything numpy reads, such as a torch tensor), or paths of map
  files of any format the batch tool reads.
mask: a uint8 (255 non-occluded) or bool mask, or a PNG's path; None
  (the default): every pixel with a ground truth is non-occluded.
weight: the scene's weight in the means (a number, or a decimal text);
regions: {name: mask or path}; runtime: the method's run time on the
  scene, in seconds (a number) or a run time file's path.

The scene is checked as a scene of evaluate_benchmark()'s list is (its
name, a scene and method twice, one weight per scene, the inputs of the
first scene): a refused scene raises ValueError ("scene N: REASON", N
counting the scenes added before) and is not added. A scene whose maps
cannot be read or differ in shape is added as one that failed, with the
batch tool's message, as in a list. The GIL is released while the scene
is evaluated.)doc";

// The Benchmark's state: the batch layer's run and what the module adds.
struct Benchmark {
  // The number of its scenes serves three purposes below: the index the next add() reports in a
  // refusal, the length Python sees, and the test for an empty benchmark.
  StreamedRun run;
};

// pybind11 pairs these parameters with the py::arg list of the binding by position. Two bools
// exchanged in one place alone would still compile and silently swap their options, so change both
// lists together.
std::unique_ptr<Benchmark> MakeBenchmark(
    py::handle thresholds, py::handle percentiles, bool outlier_rate,
    py::handle max_disparity, bool scaled_reconstructions, bool fill_holes,
    py::handle disparity_bins, py::handle max_pixels,
    py::handle ground_truth_invalid, bool dense, bool error_curves, bool pooled,
    bool pooled_percentiles) {
  auto benchmark = std::make_unique<Benchmark>();
  StreamedRun& run = benchmark->run;
  // An option refused here leaves as an exception while the unique_ptr still owns the object, so
  // it is freed and Python gets no Benchmark with half its options set.
  run.options =
      ToBatchOptions(thresholds, percentiles, outlier_rate, max_disparity,
                     scaled_reconstructions, fill_holes, disparity_bins,
                     max_pixels, ground_truth_invalid, dense);
  run.has_error_curves = error_curves;
  run.has_pooled = pooled;
  // Stored whatever `pooled` is: the defaults give has_pooled false with has_pooled_percentiles
  // true, so this flag alone does not tell that a run is pooled.
  run.has_pooled_percentiles = pooled_percentiles;
  // A unique_ptr is the default holder of py::class_, so pybind11 takes over this very object
  // without a copy.
  return benchmark;
}

// Works in two halves: with the GIL held, the arguments become a C++ scene; with it released, that
// scene is evaluated and added to the run. Python objects belong to the first half only.
void Add(Benchmark& benchmark, py::handle scene, py::handle reconstruction,
         py::handle ground_truth, py::handle mask, py::handle method,
         py::handle weight, py::handle regions, py::handle runtime) {
  // The scene as a dict of evaluate_benchmark()'s list, converted and
  // checked by the same code.
  py::dict entry;
  entry["scene"] = scene;
  // None leaves the key out instead of storing None, since ToSceneEntry reports whether the
  // mapping has a "method" at all.
  if (!method.is_none()) entry["method"] = method;
  entry["reconstruction"] = reconstruction;
  entry["ground_truth"] = ground_truth;
  // Stored even when None, unlike the optional keys around it: a None mask has a meaning of its
  // own to ToSceneEntry, every pixel with a ground truth being non-occluded.
  entry["mask"] = mask;
  entry["weight"] = weight;
  if (!regions.is_none()) entry["regions"] = regions;
  if (!runtime.is_none()) entry["runtime"] = runtime;
  StreamedRun& run = benchmark.run;
  // Keeps the converted arrays alive while the scene is evaluated. It is declared outside the
  // lambda so that its references are dropped when Add returns, with the GIL held again; dropping
  // them without it would corrupt Python's reference counts.
  py::list arrays;
  bool has_method = false;
  // The count of entries so far is the new scene's index: the third add() passes 2, and a refusal
  // then reads "scene 2: ...".
  BatchScene converted =
      ToSceneEntry(entry, run.scenes.size(), &has_method, &arrays);
  std::string error;
  // The lambda may touch C++ values only, as other Python threads can run meanwhile. `converted`
  // is moved from and must not be read afterwards.
  const bool is_added = WithoutGil(
      [&] { return AddStreamedEntry(std::move(converted), &run, &error); });
  if (!is_added) ThrowEscapedValueError(error);
}

// Shared by result() and to_json(), so both show the same document. It is built anew from the run
// at each call and leaves the run as it was, so more scenes can be added afterwards.
nlohmann::json DocumentOf(const Benchmark& benchmark) {
  if (benchmark.run.scenes.empty()) {
    throw py::value_error("the benchmark holds no scene; add() one first");
  }
  return WithoutGil([&] {
    return StreamedRunDocument(benchmark.run, DISPARITY_EVAL_VERSION);
  });
}

void ToJson(const Benchmark& benchmark, py::handle path_object) {
  // Converted first, so that a bad path is refused before the work of building the document.
  const std::string path = ToPath(path_object);
  // An empty benchmark raises ValueError here, before the writer is called, so a file already at
  // that path is left alone.
  const nlohmann::json document = DocumentOf(benchmark);
  const bool is_written =
      WithoutGil([&] { return WriteJsonReport(path, document); });
  if (!is_written) ThrowOsError("Cannot write the JSON file: " + path);
}

}  // namespace

void BindStreamedBenchmark(py::module_& module) {
  // Arguments after py::kw_only() are refused by position: add(scene, reconstruction,
  // ground_truth, mask) works, while a fifth positional argument is a TypeError.
  py::class_<Benchmark>(module, "Benchmark", kBenchmarkDoc)
      .def(py::init(&MakeBenchmark), py::kw_only(),
           py::arg("thresholds") = py::none(),
           py::arg("percentiles") = py::none(), py::arg("outlier_rate") = false,
           py::arg("max_disparity") = py::none(),
           py::arg("scaled_reconstructions") = false,
           py::arg("fill_holes") = false,
           py::arg("disparity_bins") = py::none(),
           py::arg("max_pixels") = py::none(),
           py::arg("ground_truth_invalid") = py::none(),
           py::arg("dense") = false, py::arg("error_curves") = false,
           py::arg("pooled") = false, py::arg("pooled_percentiles") = true)
      .def("add", &Add, py::arg("scene"), py::arg("reconstruction"),
           py::arg("ground_truth"), py::arg("mask") = py::none(), py::kw_only(),
           py::arg("method") = py::none(), py::arg("weight") = 1,
           py::arg("regions") = py::none(), py::arg("runtime") = py::none(),
           kAddDoc)
      .def(
          "result",
          [](const Benchmark& benchmark) {
            // DocumentOf has taken the GIL back when it returns, which the conversion to Python
            // objects needs.
            return ToBenchmarkResult(DocumentOf(benchmark));
          },
          "What evaluate_benchmark() returns for the scenes added so far, in "
          "the same order (by scene, then method, in the order they first "
          "came): the same per-scene values, weighted means, counts and "
          "options, \"inputs\" naming only the inputs given as paths. "
          "ValueError before any scene is added.")
      .def("to_json", &ToJson, py::arg("path"),
           "Writes the file disparity-eval-batch --json writes for the same "
           "scenes (result() as the file holds it, null for inf), through the "
           "tool's own writer, whole or not at all. OSError when it cannot be "
           "written.")
      .def(
          "__len__",
          [](const Benchmark& benchmark) {
            // Python also takes the truth value from __len__, so `if bench:` is false until a
            // scene is added.
            return benchmark.run.scenes.size();
          },
          "The number of entries added (a scene of two methods counts "
          "twice).");
}
