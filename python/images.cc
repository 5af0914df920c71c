#include <string>

#include "evaluation/disparity_evaluation.h"
#include "python/arrays.h"
#include "python/bindings.h"
#include "python/gil.h"
#include "visualization/scene_images.h"

namespace py = pybind11;

namespace {

// The arguments of the image functions, checked; the mask is None for the
// images drawn from the maps alone.
struct ImageArguments {
  MapArgument reconstruction;
  MapArgument ground_truth;
  MaskArgument mask;
  bool has_reconstruction = false;
  bool has_mask = false;
};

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
  FloatImage reconstruction;
  FloatImage ground_truth;
  GrayImage mask;
  BadPixelMaps label_maps;
  SignedErrors signed_errors;
  SceneMaps maps;
};

void FillRecords(const ImageArguments& arguments, bool is_training,
                 SceneRecords* records) {
  records->ground_truth = ToFloatImage(arguments.ground_truth);
  if (arguments.has_reconstruction) {
    records->reconstruction = ToFloatImage(arguments.reconstruction);
  }
  if (arguments.has_mask) {
    const size_t count = records->ground_truth.pixels.size();
    records->mask.assign(arguments.mask.pixels, arguments.mask.pixels + count);
  }
  if (is_training) {
    EvaluationResult non_occluded;
    EvaluationResult all;
    EvaluateDisparity(records->reconstruction, records->ground_truth,
                      records->mask, &non_occluded, &all, &records->label_maps,
                      &records->signed_errors);
  }
  records->maps =
      MakeSceneMaps(records->reconstruction, records->ground_truth,
                    records->mask, is_training ? &records->label_maps : nullptr,
                    is_training ? &records->signed_errors : nullptr);
}

py::array_t<uint8_t> Draw(const SceneImageEntry& entry,
                          py::handle reconstruction, py::handle ground_truth,
                          py::handle mask) {
  const ImageArguments arguments =
      ToImageArguments(reconstruction, ground_truth, mask);
  RgbImage rgb = WithoutGil([&] {
    SceneRecords records;
    FillRecords(arguments, entry.group == SceneImageGroup::kTraining, &records);
    RgbImage drawn;
    DrawSceneImage(entry, records.maps, &drawn);
    return drawn;
  });
  return RgbArray(std::move(rgb), arguments.ground_truth.view.width,
                  arguments.ground_truth.view.height);
}

const SceneImageEntry& BadPixelImageOf(double threshold) {
  for (const SceneImageEntry& entry : kSceneImages) {
    if (entry.threshold >= 0 &&
        kBadPixelThresholds[entry.threshold] == threshold) {
      return entry;
    }
  }
  throw py::value_error("threshold must be 0.5, 1, 2 or 4, not " +
                        py::repr(py::float_(threshold)).cast<std::string>());
}

// Every image of the table from one evaluation, keyed by its file name.
py::dict DrawAll(py::handle reconstruction, py::handle ground_truth,
                 py::handle mask) {
  const ImageArguments arguments =
      ToImageArguments(reconstruction, ground_truth, mask);
  std::vector<RgbImage> drawn = WithoutGil([&] {
    SceneRecords records;
    FillRecords(arguments, true, &records);
    std::vector<RgbImage> images;
    for (const SceneImageEntry& entry : kSceneImages) {
      images.emplace_back();
      DrawSceneImage(entry, records.maps, &images.back());
    }
    return images;
  });
  py::dict images;
  for (int i = 0; i < kSceneImageCount; ++i) {
    images[py::str(kSceneImages[i].file_name)] =
        RgbArray(std::move(drawn[i]), arguments.ground_truth.view.width,
                 arguments.ground_truth.view.height);
  }
  return images;
}

constexpr char kCopies[] =
    "\n\nThe maps are converted as evaluate() converts them, and copied; the "
    "GIL is released while the image is drawn. Returns an (H, W, 3) uint8 "
    "array, the same pixels as the PNG file disparity-eval writes (see "
    "write_png).";

}  // namespace

void BindImages(py::module_& module) {
  module.def(
      "reconstruction_image",
      [](py::handle reconstruction, py::handle ground_truth) {
        return Draw(SceneImageOf(SceneImage::kReconstruction), reconstruction,
                    ground_truth, py::none());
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
        return Draw(SceneImageOf(SceneImage::kGroundTruth), py::none(),
                    ground_truth, py::none());
      },
      py::arg("ground_truth"),
      (std::string("ground_truth.png of the batch tool's report: the ground "
                   "truth in the colour map of reconstruction_image, on its "
                   "own finite range.") +
       kCopies)
          .c_str());
  module.def(
      "bad_pixel_image",
      [](py::handle reconstruction, py::handle ground_truth, py::handle mask,
         double threshold) {
        return Draw(BadPixelImageOf(threshold), reconstruction, ground_truth,
                    mask);
      },
      py::arg("reconstruction"), py::arg("ground_truth"), py::arg("mask"),
      py::arg("threshold") = 1.0,
      (std::string("bad_0_5.png .. bad_4_0.png, by threshold (0.5, 1, 2 or "
                   "4): white for a good or uncovered pixel, black for a bad "
                   "non-occluded pixel, grey for a bad occluded one, blue for "
                   "a pixel without ground truth.") +
       kCopies)
          .c_str());
  module.def(
      "absolute_error_image",
      [](py::handle reconstruction, py::handle ground_truth, py::handle mask) {
        return Draw(SceneImageOf(SceneImage::kAbsoluteErrors), reconstruction,
                    ground_truth, mask);
      },
      py::arg("reconstruction"), py::arg("ground_truth"), py::arg("mask"),
      (std::string("abs_errors.png: the absolute error, black for none, full "
                   "brightness from about 5 on; grey levels on non-occluded "
                   "pixels, red elsewhere.") +
       kCopies)
          .c_str());
  module.def(
      "signed_error_image",
      [](py::handle reconstruction, py::handle ground_truth, py::handle mask) {
        return Draw(SceneImageOf(SceneImage::kSignedErrors), reconstruction,
                    ground_truth, mask);
      },
      py::arg("reconstruction"), py::arg("ground_truth"), py::arg("mask"),
      (std::string("sgn_errors.png: the signed error around middle grey, "
                   "darker below and brighter above the ground truth, "
                   "saturating at about -5 and +5; red on occluded pixels, "
                   "flat grey where the mask is 0.") +
       kCopies)
          .c_str());
  module.def("images", &DrawAll, py::arg("reconstruction"),
             py::arg("ground_truth"), py::arg("mask"),
             (std::string("Every image of a scene, from one evaluation, as a "
                          "dict keyed by its file name: reconstruction.png, "
                          "bad_0_5.png .. bad_4_0.png, abs_errors.png, "
                          "sgn_errors.png, and those of the batch tool's "
                          "report, ground_truth.png and holes.png.") +
              kCopies)
                 .c_str());
}
