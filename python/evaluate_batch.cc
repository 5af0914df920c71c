/*
 * Turns Python's batch of maps into C++ views, has them evaluated with the GIL released, and hands
 * back one BatchResult. EvaluateBatch fixes the order: options and maps are converted, missing
 * ground truth is marked, mask warnings go out, and then the views are gathered for
 * EvaluateMapBatch. The views hold pointers and not pixels, so the converted arguments have to
 * stay in scope until the evaluation ends. The dict, text and HTML forms are built from the
 * finished result when asked for, while the tuple of samples is built once and kept in it.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "batch/map_batch.h"
#include "batch/scene_list.h"
#include "python/arrays.h"
#include "python/batch_arguments.h"
#include "python/bindings.h"
#include "python/gil.h"
#include "python/metric_arguments.h"
#include "python/results.h"
#include "python/whole_numbers.h"
#include "scene/mask_warnings.h"

namespace py = pybind11;

namespace {

constexpr char kEvaluateBatchDoc[] =
    R"doc(Evaluates a batch of disparity maps, as a validation loop has them.

Each sample is evaluated as evaluate() evaluates it, and the batch gets
the means over its samples and over all its pixels: every value the same,
bit for bit, as disparity-eval-batch --json --pooled gives for the same
maps written to files (a scene per sample, in order, each of weight 1).

reconstructions, ground_truths: arrays or CPU tensors of shape (B, H, W)
  or (B, 1, H, W), converted once as evaluate() converts a map (a float32
  tensor or array in C order is read in place, through DLPack for a
  tensor, and .detach() when it requires grad), or a list or tuple of 2-D
  maps, each converted on its own, of any size (each ground truth of its
  reconstruction's shape).
masks: None (the default: every pixel with a ground-truth value is
  non-occluded), one (H, W) mask for every sample, masks of shape
  (B, H, W) or (B, 1, H, W), or a list or tuple of 2-D masks (or None),
  each taken as evaluate() takes its mask: uint8 with 255 non-occluded, or
  bool. A uint8 mask without any 255 is evaluated with a UserWarning that
  names it ("masks[3]").
threads: evaluate up to this many samples at a time, each on one thread
  (a sample is not split; evaluate(threads=...) splits one map); every
  value stays the same. The threads beside the calling one stay, idle,
  for the next call (a forked child starts its own).
thresholds, percentiles, outlier_rate, dense, max_disparity,
  ground_truth_invalid: the metric options, as evaluate() takes them.

Returns a BatchResult: samples, a Result per sample in order, each what
evaluate() returns for it; mean, the mean of the samples' values block by
block (a block averaged over the samples in which it has pixels, None in
none), as the batch tool's weighted_mean; and pooled, the values over all
pixels of the batch, each pixel counted once, formed from the added
counts (pooled.all.counts) as the batch tool's --pooled forms them: the
bad fractions, coverage, avgerr and rms from the sums, and the percentiles
exact over all the batch's errors.

The GIL is released while the samples are evaluated. The errors of the
whole batch are kept while it is evaluated, four bytes a pixel, and each
sample's counts of them by upper half, 640 KiB a sample, in buffers kept
for the calling thread's next call. Raises ValueError for a shape, dtype,
count of samples, thread count or option it refuses.)doc";

// Raised as a RuntimeError when EvaluateMapBatch returns false; the whole batch is then dropped,
// not just one sample.
constexpr char kMapsChangedMessage[] =
    "the maps changed while evaluate_batch read them (another thread wrote "
    "to them?); no value of the batch can be trusted";

// What evaluate_batch returns.
struct BatchResult {
  // In the order of the input maps, which is also the order of the tuple and of the list in
  // to_dict().
  std::vector<EvaluationBlocks> samples;
  EvaluationBlocks mean;
  EvaluationBlocks pooled;
  // The samples as Python sees them, a tuple of Results made at the first
  // access, so that batch.samples[k] in a loop does not convert them all
  // every time.
  py::object sample_tuple;
};

// Takes the result by non-const reference because the first call fills its cache. Later calls
// return that same tuple object, so a Result taken twice from one batch is the same Python object.
py::object SamplesOf(BatchResult& result) {
  if (!result.sample_tuple) {
    py::tuple samples(result.samples.size());
    for (size_t k = 0; k < result.samples.size(); ++k) {
      // py::cast copies an lvalue, so a Result taken from the tuple stays usable after the batch
      // itself is gone.
      samples[k] = py::cast(result.samples[k]);
    }
    // Stored after the loop, so that a cast that throws leaves the cache unset and the next access
    // starts afresh instead of finding a half-filled tuple.
    result.sample_tuple = std::move(samples);
  }
  return result.sample_tuple;
}

// Warns once of each mask without a 255 (a mask shared by every sample,
// once).
void WarnOfEmptyMasks(const BatchArguments& arguments) {
  const std::vector<MaskArgument>& masks = arguments.masks;
  // Sharing is judged by the pixel pointers, not by how the masks were passed: a list that holds
  // one array three times counts as shared if its entries point at the same pixels. A batch of one
  // sample also counts, so its mask is named "masks" and not "masks[0]".
  const bool is_shared = std::all_of(
      masks.begin(), masks.end(),
      [&](const MaskArgument& mask) { return mask.pixels == masks[0].pixels; });
  for (size_t k = 0; k < (is_shared ? 1 : masks.size()); ++k) {
    const MaskArgument& mask = masks[k];
    // A mask argument is used here without a size of its own; it covers as many pixels as the
    // ground truth at the same index.
    const MapArgument& map = arguments.ground_truths[k];
    const std::string name =
        is_shared ? "masks" : "masks[" + std::to_string(k) + "]";
    // The cast comes before the multiplication so that the product is formed in size_t: 50000 by
    // 50000 pixels are 2500000000, more than a 32-bit int holds.
    WarnOfEmptyMask(mask, static_cast<size_t>(map.width) * map.height,
                    [&](MaskMarks marks) { return MaskWarning(marks, name); });
  }
}

// Options are converted before the maps, so a bad thread count or threshold is refused before any
// array is converted. All work on Python objects is done on either side of the call that releases
// the GIL.
BatchResult EvaluateBatch(py::handle reconstructions, py::handle ground_truths,
                          py::handle masks, py::handle threads_object,
                          py::handle thresholds, py::handle percentiles,
                          bool outlier_rate, py::handle max_disparity,
                          py::handle ground_truth_invalid, bool dense) {
  // The limit of INT32_MAX is what lets the result be narrowed to int without loss.
  const int threads =
      static_cast<int>(ToWholeNumber(threads_object, "threads", INT32_MAX));
  MetricOptions options =
      ToMetricOptions(thresholds, percentiles, outlier_rate, max_disparity);
  options.has_dense = dense;
  BatchArguments arguments =
      ToBatchArguments(reconstructions, ground_truths, masks);
  // This has to come before the samples are gathered: it replaces the ground-truth arguments, and
  // views copied earlier would still show the maps without their missing values marked.
  if (!ground_truth_invalid.is_none()) {
    const float missing = ToGroundTruthInvalid(ground_truth_invalid);
    for (MapArgument& truth : arguments.ground_truths) {
      truth = WithMissingValuesMarked(truth, missing);
    }
  }
  WarnOfEmptyMasks(arguments);
  // Copies views and mask pointers, so arguments must outlive the call below.
  std::vector<MapSample> samples;
  for (size_t k = 0; k < arguments.reconstructions.size(); ++k) {
    samples.push_back({arguments.reconstructions[k].view,
                       arguments.ground_truths[k].view,
                       arguments.masks[k].pixels});
  }
  // The lambda touches C++ objects alone, as code without the GIL must; batch is declared outside
  // it so that the outcomes can be converted once the GIL is held again.
  MapBatch batch;
  const bool is_whole = WithoutGil(
      [&] { return EvaluateMapBatch(samples, options, threads, &batch); });
  if (!is_whole) {
    // The error has to be set first, since error_already_set takes over whatever Python error is
    // pending when it is constructed.
    PyErr_SetString(PyExc_RuntimeError, kMapsChangedMessage);
    throw py::error_already_set();
  }
  BatchResult result;
  for (const SceneOutcome& outcome : batch.outcomes) {
    result.samples.push_back(
        TwoBlocksOf(options, outcome.blocks, outcome.counts));
  }
  // The mean is passed empty counts, as it averages values and not pixels; the pooled values below
  // do come with counts.
  result.mean = TwoBlocksOf(options, batch.means.blocks, {});
  result.pooled =
      TwoBlocksOf(options, batch.pooled.blocks, batch.pooled.counts);
  return result;
}

// Goes through the Python to_dict of the results, so that a sample looks the same here as on its
// own. The samples are cast anew instead of through SamplesOf, which would need a non-const
// result.
py::dict BatchDict(const BatchResult& result) {
  py::list samples;
  for (const EvaluationBlocks& sample : result.samples) {
    samples.append(py::cast(sample).attr("to_dict")());
  }
  py::dict dict;
  dict["samples"] = samples;
  dict["mean"] = py::cast(result.mean).attr("to_dict")();
  dict["pooled"] = py::cast(result.pooled).attr("to_dict")();
  return dict;
}

// "BatchResult: 2 samples", then the tables of the mean and the pooled
// values.
ResultSummary BatchSummary(const BatchResult& result) {
  // The mean's summary is the base and the pooled table is appended to it. The indices below rely
  // on SummaryOf giving exactly one table, so that the pooled one lands at index 1; its caption
  // can be set only after the push_back.
  ResultSummary summary = SummaryOf(result.mean, "BatchResult");
  const size_t count = result.samples.size();
  summary.about = std::to_string(count) + (count == 1 ? " sample" : " samples");
  summary.tables[0].caption = kWeightedMeanName;
  summary.tables.push_back(SummaryOf(result.pooled, "").tables[0]);
  summary.tables[1].caption = kPooledMeanName;
  return summary;
}

// For the tests: the addresses evaluate_batch reads each sample's maps and
// mask at.
py::list BatchReadAddresses(py::handle reconstructions,
                            py::handle ground_truths, py::handle masks) {
  // Uses the same conversion as EvaluateBatch, without the marking of missing values, so a test
  // can tell a map read in place from a converted one. The arguments are released on return: the
  // addresses are for comparing, not for reading through.
  const BatchArguments arguments =
      ToBatchArguments(reconstructions, ground_truths, masks);
  py::list addresses;
  for (size_t k = 0; k < arguments.reconstructions.size(); ++k) {
    addresses.append(py::make_tuple(
        reinterpret_cast<uintptr_t>(arguments.reconstructions[k].view.pixels),
        reinterpret_cast<uintptr_t>(arguments.ground_truths[k].view.pixels),
        reinterpret_cast<uintptr_t>(arguments.masks[k].pixels)));
  }
  return addresses;
}

}  // namespace

// The class is registered before the function so that pybind11 can write the Python name
// BatchResult into the signature of evaluate_batch. No constructor is bound, so Python code cannot
// make a BatchResult by calling the class.
void BindEvaluateBatch(py::module_& module) {
  py::class_<BatchResult>(
      module, "BatchResult",
      "What evaluate_batch returns: samples (a Result per sample, in "
      "order), mean (their mean, block by block) and pooled (the values "
      "over all pixels of the batch).")
      .def_property_readonly("samples", &SamplesOf,
                             "A Result per sample, in order, each what "
                             "evaluate() returns for it, as a tuple.")
      .def_readonly("mean", &BatchResult::mean,
                    "The mean of the samples' values, block by block, over "
                    "the samples in which the block has pixels (a block in "
                    "none is None), as the batch tool's weighted_mean with "
                    "every weight 1; its blocks have no counts.")
      .def_readonly("pooled", &BatchResult::pooled,
                    "The values over all pixels of the batch, each counted "
                    "once, from the added counts (pooled.all.counts), with "
                    "percentiles exact over all the batch's errors, as the "
                    "batch tool's --pooled gives them.")
      .def("__len__",
           [](const BatchResult& self) { return self.samples.size(); })
      .def("to_dict", &BatchDict,
           "{\"samples\": [sample.to_dict(), ...], \"mean\": ..., "
           "\"pooled\": ...}, with None for a block without values.")
      .def("__repr__",
           [](const BatchResult& self) {
             return SummaryText(BatchSummary(self));
           })
      .def(
          "_repr_html_",
          [](const BatchResult& self) {
            return SummaryHtml(BatchSummary(self));
          },
          "The tables of repr() as HTML, which notebooks show.");
  // pybind11 matches these names to the parameters of EvaluateBatch by position, so both lists
  // must be kept in the same order. Everything after masks must be given by keyword.
  module.def(
      "evaluate_batch", &EvaluateBatch, py::arg("reconstructions"),
      py::arg("ground_truths"), py::arg("masks") = py::none(), py::kw_only(),
      py::arg("threads") = 1, py::arg("thresholds") = py::none(),
      py::arg("percentiles") = py::none(), py::arg("outlier_rate") = false,
      py::arg("max_disparity") = py::none(),
      py::arg("ground_truth_invalid") = py::none(), py::arg("dense") = false,
      kEvaluateBatchDoc);
  module.def("_batch_read_addresses", &BatchReadAddresses,
             py::arg("reconstructions"), py::arg("ground_truths"),
             py::arg("masks") = py::none(),
             "For the tests: the addresses evaluate_batch reads each "
             "sample's maps and mask at.");
}
