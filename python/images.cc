/*
 * Draws the images of a scene for Python as uint8 RGB arrays. Each call first checks its arguments
 * with the GIL held, then copies the maps into a SceneRecords and draws from it with the GIL
 * released, and makes the numpy arrays once the GIL is back. Draw makes one image and evaluates
 * the scene only for the training group; DrawAll makes the whole list from a single evaluation.
 * BindImages registers the functions, which differ mainly in the list entry and the options they
 * pass on.
 */
#include <stdexcept>
#include <string>

#include "evaluation/disparity_evaluation.h"
#include "python/arrays.h"
#include "python/bindings.h"
#include "python/gil.h"
#include "python/metric_arguments.h"
#include "visualization/scene_images.h"

namespace py = pybind11;

namespace {

// The arguments of the image functions, checked; the mask is None for the
// images drawn from the maps alone.
struct ImageArguments {
  // The two flags below tell whether the reconstruction and the mask were given; without its flag,
  // a field is still in its default state and must not be read.
  MapArgument reconstruction;
  MapArgument ground_truth;
  MaskArgument mask;
  bool has_reconstruction = false;
  bool has_mask = false;
};

// The ground truth is converted first because the shapes of the other two are checked against it.
ImageArguments ToImageArguments(py::handle reconstruction,
                                py::handle ground_truth, py::handle mask) {
  ImageArguments arguments;
  arguments.ground_truth = ToMap(ground_truth, "ground_truth");
  if (!reconstruction.is_none()) {
    arguments.reconstruction = ToMap(reconstruction, "reconstruction");
    CheckSameShape(arguments.reconstruction, "reconstruction",
                   arguments.ground_truth, "ground_truth");
    arguments.has_reconstruction = true;
  }
  if (!mask.is_none()) {
    arguments.mask = ToMask(mask, "mask", arguments.ground_truth);
    arguments.has_mask = true;
  }
  return arguments;
}

// The records that the image table draws from, copied from the arrays, with
// the all-pixels evaluation's label maps and signed errors when the
// training images are to be drawn.
struct SceneRecords {
  // The fields above maps are what it is made from, and it is handed the addresses of the label
  // maps and signed errors, so FillRecords fills it last and the record should stay in place while
  // maps is in use.
  FloatImage reconstruction;
  FloatImage ground_truth;
  GrayImage mask;
  BadPixelMaps label_maps;
  SignedErrors signed_errors;
  SceneMaps maps;
};

// `options` give the label maps' thresholds and the maximum disparity, so
// the training images show the pixels as that evaluation sees them.
void FillRecords(const ImageArguments& arguments, const MetricOptions& options,
                 bool is_training, SceneRecords* records) {
  // A map that was not given leaves its record empty; ground_truth_image, for one, has neither a
  // reconstruction nor a mask.
  records->ground_truth = ToFloatImage(arguments.ground_truth);
  if (arguments.has_reconstruction) {
    records->reconstruction = ToFloatImage(arguments.reconstruction);
  }
  if (arguments.has_mask) {
    // The mask has no size of its own here; ToMask checked it against the ground truth, so their
    // pixel counts agree.
    const size_t count = records->ground_truth.pixels.size();
    records->mask.assign(arguments.mask.pixels, arguments.mask.pixels + count);
  }
  // The evaluation reads both maps and the mask, so is_training needs all three to have been
  // given.
  if (is_training) {
    // The evaluation has to put its metric values somewhere, but they are dropped: only the label
    // maps and the signed errors are drawn.
    MetricValues non_occluded;
    MetricValues all;
    EvaluateDisparity(ViewOf(records->reconstruction),
                      ViewOf(records->ground_truth), records->mask.data(),
                      options, &non_occluded, &all, &records->label_maps,
                      &records->signed_errors, nullptr, nullptr);
  }
  // Null pointers stand for the results of an evaluation that did not run, so that empty label
  // maps are not taken for real ones.
  records->maps =
      MakeSceneMaps(records->reconstruction, records->ground_truth,
                    records->mask, is_training ? &records->label_maps : nullptr,
                    is_training ? &records->signed_errors : nullptr);
  // MakeSceneMaps is not given the options, and its result replaces the whole of maps, so the
  // maximum must be set after it.
  records->maps.max_disparity = options.max_disparity;
}

py::array_t<uint8_t> Draw(const SceneImageEntry& entry,
                          py::handle reconstruction, py::handle ground_truth,
                          py::handle mask, const MetricOptions& options) {
  // These checks read Python objects and may raise ValueError, so they come before the GIL is
  // released.
  const ImageArguments arguments =
      ToImageArguments(reconstruction, ground_truth, mask);
  // The work inside uses only the checked arguments and C++ records. The records are local to it,
  // so their copies of the maps are freed before the GIL is taken back.
  RgbImage rgb = WithoutGil([&] {
    SceneRecords records;
    FillRecords(arguments, options, entry.group == SceneImageGroup::kTraining,
                &records);
    RgbImage drawn;
    DrawSceneImage(entry, records.maps, &drawn);
    return drawn;
  });
  // Making the array needs the GIL. The ground truth gives the size for every image, as a
  // reconstruction must have the same shape.
  return RgbArray(std::move(rgb), arguments.ground_truth.view.width,
                  arguments.ground_truth.view.height);
}

// The options of an error image: the default ones but the maximum
// disparity.
MetricOptions MaxDisparityOptions(py::handle max_disparity) {
  // None leaves the thresholds and percentiles at their defaults, and false leaves out the outlier
  // rate.
  return ToMetricOptions(py::none(), py::none(), false, max_disparity);
}

// A bad-pixel image depends on its own threshold's label map alone, so an
// evaluation with that threshold only draws it as the batch tool does.
py::array_t<uint8_t> DrawBadPixels(py::handle reconstruction,
                                   py::handle ground_truth, py::handle mask,
                                   py::handle threshold,
                                   py::handle max_disparity) {
  MetricOptions options = MaxDisparityOptions(max_disparity);
  // This replaces the whole default list, so the image list and the evaluation in Draw both see
  // just this one threshold. For 0.25 that is a single label map, and the entry found below
  // belongs to it.
  options.thresholds = {ToThreshold(threshold)};
  const SceneImageList images = SceneImagesFor(options.thresholds);
  for (const SceneImageEntry& entry : images) {
    if (entry.image == SceneImage::kBadPixels) {
      return Draw(entry, reconstruction, ground_truth, mask, options);
    }
  }
  // Reached only if the library lists no bad-pixel image for a threshold, which is an error in the
  // program and not in the caller's arguments.
  throw std::logic_error("the image list has no bad-pixel image");
}

// Every image of the list for the thresholds, from one evaluation, keyed by
// its file name.
py::dict DrawAll(py::handle reconstruction, py::handle ground_truth,
                 py::handle mask, py::handle thresholds,
                 py::handle max_disparity) {
  // The options are read before the maps, so a refused threshold raises before any array is
  // converted.
  const MetricOptions options =
      ToMetricOptions(thresholds, py::none(), false, max_disparity);
  const ImageArguments arguments =
      ToImageArguments(reconstruction, ground_truth, mask);
  // The list and the evaluation below must use the same thresholds, since each bad-pixel entry is
  // drawn from the label maps of that evaluation.
  const SceneImageList list = SceneImagesFor(options.thresholds);
  std::vector<RgbImage> drawn = WithoutGil([&] {
    SceneRecords records;
    // Here the evaluation runs once, whatever groups the entries belong to, and its results serve
    // every entry.
    FillRecords(arguments, options, true, &records);
    std::vector<RgbImage> images;
    for (const SceneImageEntry& entry : list) {
      images.emplace_back();
      DrawSceneImage(entry, records.maps, &images.back());
    }
    return images;
  });
  py::dict images;
  // The images were drawn in list order, so drawn[i] belongs to the file name of list[i]. The dict
  // is filled out here because that needs the GIL.
  for (size_t i = 0; i < list.size(); ++i) {
    images[py::str(list[i].file_name)] =
        RgbArray(std::move(drawn[i]), arguments.ground_truth.view.width,
                 arguments.ground_truth.view.height);
  }
  return images;
}

// Ends the docstrings below. It opens with a blank line to start a new paragraph, so it goes after
// kMaxDisparity, which opens with a space and continues the sentence before it.
constexpr char kCopies[] =
    "\n\nThe maps are converted as evaluate() converts them, and copied; the "
    "GIL is released while the image is drawn. Returns an (H, W, 3) uint8 "
    "array, the same pixels as the PNG file disparity-eval writes (see "
    "write_png).";

constexpr char kMaxDisparity[] =
    " max_disparity, as evaluate() takes it, makes a pixel whose ground truth "
    "is that or more one without ground truth, as disparity-eval-batch "
    "--max-disparity does.";

}  // namespace

// The joined docstrings are temporaries that last until their def call ends; pybind11 keeps its
// own copy of the text, so c_str() may be passed.
void BindImages(py::module_& module) {
  module.def(
      "reconstruction_image",
      [](py::handle reconstruction, py::handle ground_truth) {
        return Draw(SceneImageOf(SceneImage::kReconstruction), reconstruction,
                    ground_truth, py::none(), MetricOptions());
      },
      py::arg("reconstruction"), py::arg("ground_truth"),
      (std::string("reconstruction.png: the reconstruction in the colour map "
                   "from black over blue, red, magenta, green, cyan and "
                   "yellow to white, on the range of the finite ground-truth "
                   "values; values without a number are white.") +
       kCopies)
          .c_str());
  module.def(
      "ground_truth_image",
      [](py::handle ground_truth) {
        // Passing None for the reconstruction skips the shape check and leaves that record empty.
        return Draw(SceneImageOf(SceneImage::kGroundTruth), py::none(),
                    ground_truth, py::none(), MetricOptions());
      },
      py::arg("ground_truth"),
      (std::string("ground_truth.png of the batch tool's report: the ground "
                   "truth in the colour map of reconstruction_image, on its "
                   "own finite range.") +
       kCopies)
          .c_str());
  module.def(
      "bad_pixel_image", &DrawBadPixels, py::arg("reconstruction"),
      py::arg("ground_truth"), py::arg("mask"), py::arg("threshold") = 1.0,
      py::kw_only(), py::arg("max_disparity") = py::none(),
      (std::string("The bad pixels of one threshold, any number evaluate() "
                   "takes as a threshold (bad_1_0.png for 1, bad_0_25.png for "
                   "0.25): white for a good or uncovered pixel, black for a "
                   "bad non-occluded pixel, grey for a bad occluded one, blue "
                   "for a pixel without ground truth. Raises ValueError for a "
                   "threshold evaluate() refuses.") +
       kMaxDisparity + kCopies)
          .c_str());
  module.def(
      "absolute_error_image",
      [](py::handle reconstruction, py::handle ground_truth, py::handle mask,
         py::handle max_disparity) {
        // MaxDisparityOptions runs before the body of Draw, so a refused max_disparity is reported
        // ahead of any fault in the maps.
        return Draw(SceneImageOf(SceneImage::kAbsoluteErrors), reconstruction,
                    ground_truth, mask, MaxDisparityOptions(max_disparity));
      },
      py::arg("reconstruction"), py::arg("ground_truth"), py::arg("mask"),
      py::kw_only(), py::arg("max_disparity") = py::none(),
      (std::string("abs_errors.png: the absolute error, black for none, full "
                   "brightness from about 5 on; grey levels on non-occluded "
                   "pixels, red elsewhere.") +
       kMaxDisparity + kCopies)
          .c_str());
  module.def(
      "signed_error_image",
      [](py::handle reconstruction, py::handle ground_truth, py::handle mask,
         py::handle max_disparity) {
        return Draw(SceneImageOf(SceneImage::kSignedErrors), reconstruction,
                    ground_truth, mask, MaxDisparityOptions(max_disparity));
      },
      py::arg("reconstruction"), py::arg("ground_truth"), py::arg("mask"),
      py::kw_only(), py::arg("max_disparity") = py::none(),
      (std::string("sgn_errors.png: the signed error around middle grey, "
                   "darker below and brighter above the ground truth, "
                   "saturating at about -5 and +5; red on occluded pixels, "
                   "flat grey where the mask is 0.") +
       kMaxDisparity + kCopies)
          .c_str());
  module.def(
      "images", &DrawAll, py::arg("reconstruction"), py::arg("ground_truth"),
      py::arg("mask"), py::kw_only(), py::arg("thresholds") = py::none(),
      py::arg("max_disparity") = py::none(),
      (std::string("Every image of a scene, from one evaluation, as a dict "
                   "keyed by its file name: reconstruction.png, a bad-pixel "
                   "image per threshold (by default bad_0_5.png .. "
                   "bad_4_0.png; with thresholds=[0.25, 3], as evaluate() "
                   "takes them, bad_0_25.png and bad_3_0.png), "
                   "abs_errors.png, sgn_errors.png, and those of the batch "
                   "tool's report, ground_truth.png and holes.png: the files "
                   "disparity-eval-batch --report writes with the same "
                   "--thresholds.") +
       kMaxDisparity + kCopies)
          .c_str());
}
