#include "python/batch_arguments.h"

#include <algorithm>
#include <string>

namespace py = pybind11;

namespace {

// A list or tuple holds samples one by one; anything else is one array.
bool IsSequenceOfSamples(py::handle object) {
  return py::isinstance<py::list>(object) || py::isinstance<py::tuple>(object);
}

// Names one sample in an error message, so the third item of a list is reported as
// "reconstructions[2]".
std::string ItemName(const char* name, size_t index) {
  return std::string(name) + "[" + std::to_string(index) + "]";
}

std::string ShapeOf(const MapArgument& map) {
  return "(" + std::to_string(map.height) + ", " + std::to_string(map.width) +
         ")";
}

// The array of a batch as (B, H, W): (B, 1, H, W), as a network gives its
// maps, is viewed so without a copy.
py::array ToBatchArray(py::handle object, const char* name, const char* hint) {
  py::array array = ToArray(object, name, hint);
  // (8, 1, 375, 450) passes and ends as (8, 375, 450); (8, 3, 375, 450) is refused, since a second
  // axis longer than 1 would mean several maps per sample.
  const bool is_batch =
      array.ndim() == 3 || (array.ndim() == 4 && array.shape(1) == 1);
  if (!is_batch) {
    throw py::value_error(std::string(name) +
                          " must be a (B, H, W) or (B, 1, H, W) array or a "
                          "list of 2-D arrays, not an array of shape " +
                          ShapeText(array));
  }
  // Counting the axes from the end finds height and width for both accepted numbers of dimensions.
  const py::ssize_t height = array.shape(array.ndim() - 2);
  const py::ssize_t width = array.shape(array.ndim() - 1);
  CheckPixelCount(height, width, name, ShapeText(array));
  if (array.ndim() == 4) {
    array = array.attr("reshape")(array.shape(0), height, width);
  }
  return array;
}

std::vector<MapArgument> ToMaps(py::handle object, const char* name) {
  std::vector<MapArgument> maps;
  if (IsSequenceOfSamples(object)) {
    for (const py::handle item : object) {
      // maps.size() is the index of the item about to be added. The temporary name lives until the
      // whole statement ends, so the pointer from c_str() is valid during the call.
      maps.push_back(ToMap(item, ItemName(name, maps.size()).c_str()));
    }
    return maps;
  }
  // The shape is checked before the conversion to float32, so an array of a wrong shape is refused
  // without being converted.
  const py::array array =
      ToFloat32(ToBatchArray(object, name, ".float()"), name);
  const py::ssize_t height = array.shape(1);
  const py::ssize_t width = array.shape(2);
  // The step from one sample to the next, in floats: maps of 375 × 450 lie 168750 apart, so sample
  // 2 starts at 337500. This holds only for an array in C order without gaps.
  const size_t pixels = static_cast<size_t>(height) * width;
  const float* const first = static_cast<const float*>(array.data());
  for (py::ssize_t k = 0; k < array.shape(0); ++k) {
    MapArgument map;
    // Every sample refers to the one shared array, which keeps the buffer behind its view alive.
    map.array = array;
    map.height = height;
    map.width = width;
    map.view = FloatImageView{static_cast<int32_t>(width),
                              static_cast<int32_t>(height), first + k * pixels};
    maps.push_back(map);
  }
  return maps;
}

void CheckSampleCount(size_t count, const char* name, size_t expected) {
  if (count == expected) return;
  throw py::value_error(std::string(name) + " has " + std::to_string(count) +
                        " samples but reconstructions has " +
                        std::to_string(expected));
}

// Raises ValueError unless every sample's maps have the shape
// `height` × `width` of the one mask array `name`.
void CheckMaskShape(py::ssize_t height, py::ssize_t width, const char* name,
                    const std::string& shape,
                    const std::vector<MapArgument>& maps) {
  for (size_t k = 0; k < maps.size(); ++k) {
    if (maps[k].height == height && maps[k].width == width) continue;
    throw py::value_error(std::string(name) + " has shape " + shape +
                          " but the maps of sample " + std::to_string(k) +
                          " have shape " + ShapeOf(maps[k]));
  }
}

std::vector<MaskArgument> ToMasks(py::handle object,
                                  const std::vector<MapArgument>& maps) {
  std::vector<MaskArgument> masks;
  if (IsSequenceOfSamples(object)) {
    // Checked before the loop, because a list longer than the maps would make maps[k] read past
    // the end.
    CheckSampleCount(py::len(object), "masks", maps.size());
    for (const py::handle item : object) {
      const size_t k = masks.size();
      masks.push_back(
          ToOptionalMask(item, ItemName("masks", k).c_str(), maps[k]));
    }
    return masks;
  }
  if (object.is_none()) {
    // One mask of 255 long enough for every sample.
    py::ssize_t largest = 0;
    // Maps given as a list may differ in size. A mask is read as a flat run of pixels, so maps of
    // 2 × 3 and 4 × 5 share one row of 20, of which the first uses 6.
    for (const MapArgument& map : maps) {
      largest = std::max(largest, map.height * map.width);
    }
    masks.assign(maps.size(), MaskOfEveryPixel(1, largest));
    return masks;
  }
  py::array array = ToArray(object, "masks", ".bool()");
  if (array.ndim() == 2) {
    CheckMaskShape(array.shape(0), array.shape(1), "masks", ShapeText(array),
                   maps);
    // Comparing with maps[0] is enough, as CheckMaskShape has just compared the shape with every
    // map. The maps must not be empty here, which ToBatchArguments ensures.
    masks.assign(maps.size(), ToMask(array, "masks", maps[0]));
    return masks;
  }
  array = ToBatchArray(array, "masks", ".bool()");
  CheckSampleCount(array.shape(0), "masks", maps.size());
  CheckMaskShape(array.shape(1), array.shape(2), "masks", ShapeText(array),
                 maps);
  MaskArgument all;
  // The whole batch is converted once, and is_from_bool is then copied to every sample along with
  // the array.
  all.array = ToMaskBytes(array, "masks", &all.is_from_bool);
  const size_t pixels = static_cast<size_t>(array.shape(1)) * array.shape(2);
  const uint8_t* const first = static_cast<const uint8_t*>(all.array.data());
  for (size_t k = 0; k < maps.size(); ++k) {
    MaskArgument mask = all;
    // Only the start moves on from sample to sample; the array and the flag stay those of the
    // batch.
    mask.pixels = first + k * pixels;
    masks.push_back(mask);
  }
  return masks;
}

}  // namespace

BatchArguments ToBatchArguments(py::handle reconstructions,
                                py::handle ground_truths, py::handle masks) {
  BatchArguments arguments;
  arguments.reconstructions = ToMaps(reconstructions, "reconstructions");
  // An empty batch has to stop here, since ToMasks reads the first map for a mask shared by all
  // samples.
  if (arguments.reconstructions.empty()) {
    throw py::value_error("reconstructions holds no sample");
  }
  arguments.ground_truths = ToMaps(ground_truths, "ground_truths");
  const size_t count = arguments.reconstructions.size();
  // The counts must agree before the loop below indexes both lists with the same k.
  CheckSampleCount(arguments.ground_truths.size(), "ground_truths", count);
  for (size_t k = 0; k < count; ++k) {
    CheckSameShape(
        arguments.reconstructions[k], ItemName("reconstructions", k).c_str(),
        arguments.ground_truths[k], ItemName("ground_truths", k).c_str());
  }
  // The ground truths serve for the shapes; after the loop above the reconstructions have the same
  // ones.
  arguments.masks = ToMasks(masks, arguments.ground_truths);
  return arguments;
}
