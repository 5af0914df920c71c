#include "evaluation/disparity_evaluation.h"
#include "evaluation/threaded_evaluation.h"
#include "python/arrays.h"
#include "python/bindings.h"
#include "python/gil.h"
#include "python/metric_arguments.h"
#include "python/results.h"

namespace py = pybind11;

namespace {

constexpr char kEvaluateDoc[] =
    R"doc(Evaluates a disparity map against the ground truth.

Gives the same numbers, to the bit, as disparity-eval and
disparity-eval-batch --json on the same maps.

reconstruction, ground_truth: 2-D arrays of the same shape (rows top first,
  as read_pfm gives them). float32 in C order is read in place; any other
  float or integer array (or strided view, or list) is converted to a
  float32 copy first, as numpy's astype(float32) does. A pixel without a
  value holds inf or NaN.
mask: uint8 of the same shape, 255 marking a non-occluded pixel, read in
  place when in C order; or bool, where True means 255 (converted into a new
  array).
threads: split the pass over this many threads (at most 64); every value
  stays the same bit for bit.
thresholds: the bad-pixel thresholds instead of THRESHOLDS, 1 to 12,
  strictly ascending, each finite, at least 0 and read as the float nearest
  to its shortest decimal, as disparity-eval-batch --thresholds reads it;
  keys bad_0_25, bad_3_0.
percentiles: the percentiles of the absolute error instead of PERCENTILES,
  1 to 12, strictly ascending, above 0 and below 100; keys a75, a99_9.
outlier_rate: also d1, after the bad-pixel keys: the fraction of covered
  pixels whose absolute error is above 3 and above 5 % of the true
  disparity (1 when none is covered).
max_disparity: a pixel whose ground truth is this (as the nearest float) or
  more counts as one without ground truth; None (the default) for no
  maximum.
With these options the values are those of disparity-eval-batch --json
with the same options; metric_keys() gives the keys of the blocks.

A pixel is evaluated in the "all" block when its ground-truth value is
finite, and in the "non_occluded" block when its mask value is also 255. An
evaluated pixel is covered when its reconstruction is finite and within
-width to +width. Per block, by default: coverage, the fractions of covered
pixels whose absolute error is above 0.5, 1, 2 and 4 (bad_0_5 .. bad_4_0),
the mean and root-mean-square error (avgerr, rms), and the absolute error
at 50, 90, 95 and 99 % of the ascending order (a50 .. a99, no
interpolation). When nothing is covered, the bad fractions are 1 and the
other values inf.

The GIL is released while the pixels are evaluated.
Raises ValueError for a wrong shape, dtype, thread count or option.)doc";

EvaluationBlocks Evaluate(py::handle reconstruction_object,
                          py::handle ground_truth_object,
                          py::handle mask_object, int threads,
                          py::handle thresholds, py::handle percentiles,
                          bool outlier_rate, py::handle max_disparity) {
  if (threads < 1) {
    throw py::value_error("threads must be 1 or more, not " +
                          std::to_string(threads));
  }
  const MetricOptions options =
      ToMetricOptions(thresholds, percentiles, outlier_rate, max_disparity);
  const MapArgument reconstruction =
      ToMap(reconstruction_object, "reconstruction");
  const MapArgument ground_truth = ToMap(ground_truth_object, "ground_truth");
  CheckSameShape(reconstruction, "reconstruction", ground_truth,
                 "ground_truth");
  const MaskArgument mask = ToMask(mask_object, "mask", ground_truth);
  EvaluationBlocks blocks;
  blocks.non_occluded.keys = MetricKeysOf(options);
  blocks.all.keys = blocks.non_occluded.keys;
  WithoutGil([&] {
    if (threads == 1) {
      EvaluateDisparity(reconstruction.view, ground_truth.view, mask.pixels,
                        options, &blocks.non_occluded.values,
                        &blocks.all.values, nullptr, nullptr, nullptr, nullptr);
    } else {
      EvaluateDisparityOnThreads(
          reconstruction.view, ground_truth.view, mask.pixels, options, threads,
          &blocks.non_occluded.values, &blocks.all.values, nullptr, nullptr);
    }
  });
  return blocks;
}

}  // namespace

void BindEvaluate(py::module_& module) {
  module.def("evaluate", &Evaluate, py::arg("reconstruction"),
             py::arg("ground_truth"), py::arg("mask"), py::kw_only(),
             py::arg("threads") = 1, py::arg("thresholds") = py::none(),
             py::arg("percentiles") = py::none(),
             py::arg("outlier_rate") = false,
             py::arg("max_disparity") = py::none(), kEvaluateDoc);
}
