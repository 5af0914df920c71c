/*
 * Evaluates one pair of maps held in memory and returns the values of all blocks. Evaluate
 * converts and checks the Python arguments while it holds the GIL, collecting the options in a
 * SceneRequest, and then hands everything to EvaluateBlocks with the GIL released. EvaluateBlocks
 * always computes the non-occluded and all blocks, and copies the maps only when the request asks
 * for further blocks. The batch layer's own functions supply the names, keys and fields, so the
 * result is described as a scene of a batch run is. ReadAddresses repeats the conversion alone,
 * for tests.
 */
#include "batch/run_layout.h"
#include "batch/scene_fields.h"
#include "evaluation/block_counts.h"
#include "evaluation/disparity_evaluation.h"
#include "evaluation/evaluation_totals.h"
#include "evaluation/threaded_evaluation.h"
#include "python/arrays.h"
#include "python/bindings.h"
#include "python/further_blocks.h"
#include "python/gil.h"
#include "python/metric_arguments.h"
#include "python/results.h"
#include "python/whole_numbers.h"
#include "scene/mask_warnings.h"
#include "scene/scene_blocks.h"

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
  value holds inf or NaN. A CPU tensor (torch's, or any with __dlpack__)
  is read as numpy.from_dlpack reads it, in place when float32 in C order,
  through .detach() when it requires grad; a tensor on another device, or
  of a dtype DLPack cannot carry (bfloat16), raises ValueError saying what
  to do (.cpu(), .float()).
mask: uint8 of the same shape, 255 marking a non-occluded pixel, read in
  place when in C order; or bool, where True means 255 (converted into a new
  array); a tensor as the maps. A uint8 mask (or region mask) without any
  255 is evaluated with a UserWarning, as the batch tool warns of such a
  file, which says so when it holds only 0 and 1 (a boolean mask saved as
  bytes). None (the default), for data sets without occlusion masks: every
  pixel with a ground-truth value is non-occluded, so result.non_occluded
  equals result.all.
threads: split the pass over up to this many threads (at most 64), one per
  65536 pixels (2^16) at most, as fewer pixels per thread take longer than
  one thread; every value stays the same bit for bit. The threads beside
  the calling one stay, idle, for the next call; the buffer of errors (4
  bytes per pixel) is kept for the calling thread's next call.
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
fill_holes: also every block of the reconstruction with its holes filled,
  as disparity-eval-batch --fill-holes fills them (a run of uncovered
  pixels of a row takes the smaller of the two covered values beside it):
  each block then comes twice, result["filled.all"] and
  result["estimated.all"] (the map as given, also result.all), and
  result.density is result.all.coverage.
regions: a mapping of names to masks of the ground truth's shape (uint8
  with 255 marking the region, or bool), as --region NAME=FILE: the blocks
  result["NAME"] and result["NAME_non_occluded"], in the mapping's order.
  A name is 1 to 64 lower-case letters, digits and underscores starting
  with a letter, and none of the names the batch tool reserves.
disparity_bins: 1 to 16 bounds of true disparity, read as thresholds are,
  as --disparity-bins: with (10, 40) the blocks disparity_below_10,
  disparity_10_to_40 and disparity_from_40; a true disparity at a bound
  belongs to the range above it.
scaled_reconstruction: a reconstruction of 1/2 or 1/4 of the ground
  truth's shape (the same factor in both directions, each rounded down or
  up: 347 or 348 columns for a quarter of 1390) is enlarged first, each
  value times the factor, its last rows and columns cut or repeated to the
  ground truth's shape, as --scaled-reconstructions does; result.scale is
  the factor (1, 2 or 4).
dense: also dense_bad_<t> per threshold (and dense_d1 with outlier_rate),
  after the bad-pixel keys, as --dense gives them: the pixels that are bad
  or not covered, as a fraction of the block's pixels, so that holes count
  against a method (bad_<t> counts covered pixels only).
ground_truth_invalid: a ground-truth value of exactly this (as the nearest
  float; 0 and -0 alike) counts as no value, as --ground-truth-invalid
  does: most data loaders mark a missing ground truth with 0, which would
  otherwise be scored as a true disparity of 0. None (the default) for no
  such value. The reconstruction's values stay as they are.
With these options the values are those of disparity-eval-batch --json
with the same options; metric_keys() gives the keys of the blocks, and
result.keys() the names of the blocks in the tool's order. The further
blocks evaluate copies of the maps.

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

// The two blocks of `reconstruction` (the map as given, or enlarged).
void EvaluateTwoBlocks(const FloatImageView& reconstruction,
                       const MapArgument& ground_truth,
                       const MaskArgument& mask, const SceneRequest& request,
                       SceneEvaluation* scene) {
  // The errors go to this thread's kept buffer, and a small map is
  // evaluated on fewer threads than asked for: the same bits either way.
  const size_t pixels =
      static_cast<size_t>(reconstruction.width) * reconstruction.height;
  // Fills the values and the error histograms of both blocks in one call. The histograms are
  // needed later as well, since EvaluateBlocks takes the counts from them.
  EvaluateDisparityOnThreads(
      reconstruction, ground_truth.view, mask.pixels, request.metrics,
      UsefulEvaluationThreads(pixels, request.threads), &scene->non_occluded,
      &scene->all, &scene->non_occluded_errors, &scene->all_errors,
      KeptErrorBuffer(pixels));
}

// Evaluates as the batch tool does a scene of `request`. Without further
// blocks or scaling the maps are read in place.
EvaluationBlocks EvaluateBlocks(const SceneRequest& request, int32_t scale,
                                const MapArgument& reconstruction,
                                const MapArgument& ground_truth,
                                const MaskArgument& mask,
                                const std::vector<MaskArgument>& regions) {
  EvaluationBlocks blocks;
  // One set of options gives the keys of both blocks, and the values are matched to the keys by
  // position.
  blocks.non_occluded.keys = MetricKeysOf(request.metrics);
  blocks.all.keys = blocks.non_occluded.keys;
  // Needs the finished request: the regions and disparity bins in it bring names of their own.
  blocks.names = SceneBlockNames(request);
  // Declared out here because `view` points into its pixels when the map is enlarged. It stays
  // empty at scale 1 unless further blocks need a copy.
  FloatImage enlarged;
  if (scale > 1) enlarged = EnlargedMap(reconstruction, scale, ground_truth);
  // Either the enlarged copy or the caller's own pixels. The evaluation below does not need to
  // know which, as both have the ground truth's shape.
  const FloatImageView view =
      scale > 1 ? FloatImageView{enlarged.width, enlarged.height,
                                 enlarged.pixels.data()}
                : reconstruction.view;
  SceneEvaluation scene;
  // Must run before `enlarged` is moved into the scene below, because `view` may point at its
  // pixels and is not to be used after the move.
  EvaluateTwoBlocks(view, ground_truth, mask, request, &scene);
  // Only the further blocks need the maps in the library's records.
  if (HasFurtherBlocks(request)) {
    // At a scale above 1 the enlarged map is already a copy that can be given away. At scale 1 the
    // caller's pixels have to be copied first.
    if (scale == 1) enlarged = ToFloatImage(reconstruction);
    CopySceneMaps(std::move(enlarged), ground_truth, mask, regions, &scene);
  }
  // Works on the maps copied into the scene above, if there are any, and has to come before the
  // results are taken out of it.
  EvaluateSceneBlocks(request, &scene);
  blocks.non_occluded.values = scene.non_occluded;
  blocks.all.values = scene.all;
  // The scene is not needed for these values again, so they are moved. They follow the order of
  // blocks.names.
  blocks.values = std::move(scene.blocks);
  const MetricKeys count_keys = CountKeysOf(request.metrics);
  // The counts have keys of their own, again the same for both blocks.
  blocks.non_occluded.count_keys = count_keys;
  blocks.all.count_keys = count_keys;
  blocks.non_occluded.counts =
      CountValuesOf(scene.non_occluded_errors.counts, request.metrics);
  blocks.all.counts = CountValuesOf(scene.all_errors.counts, request.metrics);
  // Adds the counts of the blocks in the order of scene.block_errors, so that counts and values of
  // one block share an index.
  for (const ErrorHistogram& errors : scene.block_errors) {
    blocks.counts.push_back(CountValuesOf(errors.counts, request.metrics));
  }
  // The batch layer reads its fields from a SceneOutcome, so one is made with just the two members
  // set that a single evaluation knows; the rest keep their defaults.
  SceneOutcome outcome;
  outcome.scale = scale;
  outcome.density = scene.density;
  blocks.fields = FieldValuesOf(LayoutOf(request, false), outcome);
  return blocks;
}

// All that can raise a Python error for a wrong argument happens before the GIL is released at the
// end. The order of the steps matters: the ground truth must be final before masks and regions are
// checked against it, and the request must be complete before EvaluateBlocks derives the names
// from it.
EvaluationBlocks Evaluate(py::handle reconstruction_object,
                          py::handle ground_truth_object,
                          py::handle mask_object, py::handle threads_object,
                          py::handle thresholds, py::handle percentiles,
                          bool outlier_rate, py::handle max_disparity,
                          bool fill_holes, py::handle regions,
                          py::handle disparity_bins, bool scaled_reconstruction,
                          py::handle ground_truth_invalid, bool dense) {
  // More threads than kMaxEvaluationThreads split the pass as many.
  const int threads =
      static_cast<int>(ToWholeNumber(threads_object, "threads", INT32_MAX));
  SceneRequest request;
  request.metrics =
      ToMetricOptions(thresholds, percentiles, outlier_rate, max_disparity);
  // Set after the assignment above, which replaces all of request.metrics.
  request.metrics.has_dense = dense;
  request.threads = threads;
  request.fills_holes = fill_holes;
  request.scales_reconstruction = scaled_reconstruction;
  if (!disparity_bins.is_none()) {
    request.disparity_bins = ToDisparityBins(disparity_bins);
  }
  const MapArgument reconstruction =
      ToMap(reconstruction_object, "reconstruction");
  MapArgument ground_truth = ToMap(ground_truth_object, "ground_truth");
  // Replaces the ground truth for all later steps, so no block sees the marked value as a true
  // disparity. The reconstruction is left alone: with 0 as the value, a 0 in it is still an
  // estimate.
  if (!ground_truth_invalid.is_none()) {
    ground_truth = WithMissingValuesMarked(
        ground_truth, ToGroundTruthInvalid(ground_truth_invalid));
  }
  int32_t scale = 1;
  if (scaled_reconstruction) {
    // Takes the place of the check for equal shapes, as a smaller map is allowed here. For a
    // ground truth of 1390 columns, a reconstruction of 347 or 348 gives 4, and one of the full
    // size gives 1.
    scale = ScaleOf(reconstruction, ground_truth);
  } else {
    CheckSameShape(reconstruction, "reconstruction", ground_truth,
                   "ground_truth");
  }
  // Compared with the ground truth and not with the reconstruction, which may be smaller when it
  // is yet to be enlarged.
  const MaskArgument mask = ToOptionalMask(mask_object, "mask", ground_truth);
  // Also enters the regions into the request, in the same order as the masks it returns. The loop
  // below relies on that when it uses r for both.
  const std::vector<MaskArgument> region_masks =
      ToRegions(regions, ground_truth, &request);
  // Widened before the multiplication, so the product is computed in size_t.
  const size_t pixels =
      static_cast<size_t>(ground_truth.width) * ground_truth.height;
  // A warning runs Python code, so the masks are looked at while the GIL is still held.
  WarnOfEmptyMask(mask, pixels,
                  [](MaskMarks marks) { return MaskWarning(marks, ""); });
  // Each region is looked at separately, so that the warning can name the one whose mask is empty.
  for (size_t r = 0; r < region_masks.size(); ++r) {
    WarnOfEmptyMask(region_masks[r], pixels, [&](MaskMarks marks) {
      return RegionMaskWarning(marks, request.regions[r].name, "");
    });
  }
  // The lambda takes everything by reference. That works because the arguments on this stack frame
  // hold the arrays until the evaluation returns, and pybind11 converts the result only after the
  // GIL is back.
  return WithoutGil([&] {
    return EvaluateBlocks(request, scale, reconstruction, ground_truth, mask,
                          region_masks);
  });
}

// For the tests: the addresses evaluate() reads the maps and mask at, which
// a test compares with the arrays' or tensors' own to see that nothing was
// copied.
py::tuple ReadAddresses(py::handle reconstruction_object,
                        py::handle ground_truth_object,
                        py::handle mask_object) {
  // The same conversions as in Evaluate, without its options. A map that had to be converted lives
  // in a copy that is freed on return, so the addresses are numbers to compare and not to read
  // from.
  const MapArgument reconstruction =
      ToMap(reconstruction_object, "reconstruction");
  const MapArgument ground_truth = ToMap(ground_truth_object, "ground_truth");
  const MaskArgument mask = ToOptionalMask(mask_object, "mask", ground_truth);
  return py::make_tuple(reinterpret_cast<uintptr_t>(reconstruction.view.pixels),
                        reinterpret_cast<uintptr_t>(ground_truth.view.pixels),
                        reinterpret_cast<uintptr_t>(mask.pixels));
}

}  // namespace

void BindEvaluate(py::module_& module) {
  // The names follow the parameters of Evaluate one by one, and pybind11 pairs them by position. A
  // new option therefore needs the same place in both lists. Only the maps and the mask may be
  // given by position.
  module.def(
      "evaluate", &Evaluate, py::arg("reconstruction"), py::arg("ground_truth"),
      py::arg("mask") = py::none(), py::kw_only(), py::arg("threads") = 1,
      py::arg("thresholds") = py::none(), py::arg("percentiles") = py::none(),
      py::arg("outlier_rate") = false, py::arg("max_disparity") = py::none(),
      py::arg("fill_holes") = false, py::arg("regions") = py::none(),
      py::arg("disparity_bins") = py::none(),
      py::arg("scaled_reconstruction") = false,
      py::arg("ground_truth_invalid") = py::none(), py::arg("dense") = false,
      kEvaluateDoc);
  // The leading underscore marks it as private by Python's convention.
  module.def("_read_addresses", &ReadAddresses, py::arg("reconstruction"),
             py::arg("ground_truth"), py::arg("mask") = py::none(),
             "For the tests: the addresses evaluate() reads the maps and the "
             "mask at.");
}
