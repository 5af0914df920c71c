/*
 * Turns the Python arguments for the further blocks into the records that the scene library
 * evaluates. ToRegions reads the region masks and notes their names in the request, in the same
 * order. ScaleOf finds the factor that EnlargedMap needs, and CopySceneMaps then gathers the
 * enlarged map together with copies of the other arrays.
 */
#include "python/further_blocks.h"

#include <string>
#include <utility>

#include "batch/region_names.h"
#include "batch/scene_list.h"
#include "evaluation/scaled_reconstruction.h"
#include "python/arrays.h"
#include "scene/scene_blocks.h"

namespace py = pybind11;

namespace {

std::string ShapeText(const MapArgument& map) {
  return "(" + std::to_string(map.height) + ", " + std::to_string(map.width) +
         ")";
}

// The number of bytes to copy comes from the map alone, so the mask must already have passed
// ToMask against that same map.
GrayImage ToGrayImage(const MaskArgument& mask, const MapArgument& shape_of) {
  const size_t count = static_cast<size_t>(shape_of.width) * shape_of.height;
  return GrayImage(mask.pixels, mask.pixels + count);
}

}  // namespace

std::vector<MaskArgument> ToRegions(py::handle regions,
                                    const MapArgument& ground_truth,
                                    SceneRequest* request) {
  std::vector<MaskArgument> masks;
  if (regions.is_none()) return masks;
  const py::object mapping =
      py::module_::import("collections.abc").attr("Mapping");
  // Whatever Python counts as a Mapping passes, not just dict; a list of pairs is refused here
  // instead of failing at items() below.
  if (!py::isinstance(regions, mapping)) {
    throw py::value_error(
        "regions takes a mapping of region names to masks, such as "
        "{\"sky\": sky_mask}, not " +
        TypeName(regions));
  }
  for (const py::handle item : regions.attr("items")()) {
    const py::tuple pair = item.cast<py::tuple>();
    if (!py::isinstance<py::str>(pair[0])) {
      throw py::value_error("regions takes str names, not " +
                            TypeName(pair[0]) + ": " +
                            py::repr(pair[0]).cast<std::string>());
    }
    const std::string name = pair[0].cast<std::string>();
    const std::string problem = RegionNameProblem(name);
    if (!problem.empty()) throw py::value_error("regions: " + problem);
    const std::string argument =
        "regions[" + py::repr(pair[0]).cast<std::string>() + "]";
    // ToMask can throw, so it runs before the request gets its entry: the refused region is not in
    // the request, though the regions before it are.
    masks.push_back(ToMask(pair[1], argument.c_str(), ground_truth));
    request->regions.push_back({name, ""});
  }
  return masks;
}

int32_t ScaleOf(const MapArgument& reconstruction,
                const MapArgument& ground_truth) {
  // Only the sizes count; the pixels stay where they are.
  FloatImage sizes;
  sizes.width = reconstruction.view.width;
  sizes.height = reconstruction.view.height;
  const int32_t factor = ScaleFactor(FindReconstructionScale(
      sizes, ground_truth.view.width, ground_truth.view.height));
  // The factor 0 marks sizes that fit no scale; it ends here, so EnlargedMap is not handed it.
  if (factor == 0) {
    throw py::value_error(
        "reconstruction has shape " + ShapeText(reconstruction) +
        " but ground_truth has shape " + ShapeText(ground_truth) +
        ": scaled_reconstruction takes the same shape, or 1/2 or 1/4 of it "
        "(the same factor in both directions), each rounded down or up");
  }
  return factor;
}

FloatImage EnlargedMap(const MapArgument& reconstruction, int32_t scale,
                       const MapArgument& ground_truth) {
  FloatImage enlarged;
  EnlargeReconstruction(ToFloatImage(reconstruction), scale,
                        ground_truth.view.width, ground_truth.view.height,
                        &enlarged);
  return enlarged;
}

void CopySceneMaps(FloatImage&& reconstruction, const MapArgument& ground_truth,
                   const MaskArgument& mask,
                   const std::vector<MaskArgument>& regions,
                   SceneEvaluation* scene) {
  scene->reconstruction = std::move(reconstruction);
  scene->ground_truth = ToFloatImage(ground_truth);
  scene->mask = ToGrayImage(mask, ground_truth);
  // Masks are appended in the order of ToRegions, so region_masks must be empty on entry if index
  // i is to mean the same region in both lists.
  for (const MaskArgument& region : regions) {
    scene->region_masks.push_back(ToGrayImage(region, ground_truth));
  }
}
