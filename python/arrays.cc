#include "python/arrays.h"

#include <limits>
#include <utility>

namespace py = pybind11;

namespace {

// The library counts pixels in 32-bit counters, as the PFM reader limits
// them.
constexpr int64_t kMaxPixelCount = std::numeric_limits<int32_t>::max();

std::string ShapeText(const py::array& array) {
  std::string text = "(";
  for (py::ssize_t d = 0; d < array.ndim(); ++d) {
    if (d > 0) text += ", ";
    text += std::to_string(array.shape(d));
  }
  return text + (array.ndim() == 1 ? ",)" : ")");
}

std::string DtypeText(const py::array& array) {
  return py::str(array.dtype()).cast<std::string>();
}

py::array ToArray(py::handle object) {
  return py::reinterpret_steal<py::array>(
      py::module_::import("numpy").attr("asarray")(object).release());
}

void CheckTwoDimensional(const py::array& array, const char* name) {
  if (array.ndim() != 2) {
    throw py::value_error(std::string(name) +
                          " must be a 2-D array, not one of shape " +
                          ShapeText(array));
  }
  if (array.shape(0) > kMaxPixelCount || array.shape(1) > kMaxPixelCount ||
      array.shape(0) * array.shape(1) > kMaxPixelCount) {
    throw py::value_error(std::string(name) + " has shape " + ShapeText(array) +
                          ", more than 2147483647 pixels");
  }
}

// Takes over a vector: the array's memory is the vector's, freed with it.
template <typename Vector>
py::array_t<typename Vector::value_type> TakeOver(
    Vector&& values, std::vector<py::ssize_t> shape) {
  auto* owned = new Vector(std::move(values));
  py::capsule owner(
      owned, [](void* pointer) { delete static_cast<Vector*>(pointer); });
  return py::array_t<typename Vector::value_type>(std::move(shape),
                                                  owned->data(), owner);
}

}  // namespace

MapArgument ToMap(py::handle object, const char* name) {
  const py::array array = ToArray(object);
  CheckTwoDimensional(array, name);
  const char kind = array.dtype().kind();
  if (kind != 'f' && kind != 'i' && kind != 'u') {
    throw py::value_error(std::string(name) +
                          " must hold real numbers (float32, or a float or "
                          "integer type to convert), not " +
                          DtypeText(array));
  }
  MapArgument map;
  // forcecast converts as numpy's astype(float32) does: floats round to
  // nearest, out-of-range values become infinite, NaN stays NaN.
  map.array =
      py::array_t<float, py::array::c_style | py::array::forcecast>::ensure(
          array);
  if (!map.array) throw py::error_already_set();
  map.height = map.array.shape(0);
  map.width = map.array.shape(1);
  map.view = FloatImageView{static_cast<int32_t>(map.width),
                            static_cast<int32_t>(map.height),
                            static_cast<const float*>(map.array.data())};
  return map;
}

MaskArgument ToMask(py::handle object, const char* name,
                    const MapArgument& shape_of) {
  const py::array array = ToArray(object);
  CheckTwoDimensional(array, name);
  if (array.shape(0) != shape_of.height || array.shape(1) != shape_of.width) {
    throw py::value_error(std::string(name) + " has shape " + ShapeText(array) +
                          " but the maps have shape (" +
                          std::to_string(shape_of.height) + ", " +
                          std::to_string(shape_of.width) + ")");
  }
  MaskArgument mask;
  const char kind = array.dtype().kind();
  if (kind == 'b') {
    const auto flags =
        py::array_t<bool, py::array::c_style | py::array::forcecast>::ensure(
            array);
    py::array_t<uint8_t> converted({array.shape(0), array.shape(1)});
    const bool* source = flags.data();
    uint8_t* target = converted.mutable_data();
    const py::ssize_t count = flags.size();
    for (py::ssize_t i = 0; i < count; ++i) target[i] = source[i] ? 255 : 0;
    mask.array = converted;
    mask.is_from_bool = true;
  } else if (kind == 'u' && array.itemsize() == 1) {
    mask.array =
        py::array_t<uint8_t, py::array::c_style | py::array::forcecast>::ensure(
            array);
  } else {
    throw py::value_error(std::string(name) + " must be uint8 or bool, not " +
                          DtypeText(array));
  }
  mask.pixels = static_cast<const uint8_t*>(mask.array.data());
  return mask;
}

void CheckSameShape(const MapArgument& map, const char* name,
                    const MapArgument& reference, const char* reference_name) {
  if (map.height == reference.height && map.width == reference.width) return;
  throw py::value_error(std::string(name) + " has shape (" +
                        std::to_string(map.height) + ", " +
                        std::to_string(map.width) + ") but " + reference_name +
                        " has shape (" + std::to_string(reference.height) +
                        ", " + std::to_string(reference.width) + ")");
}

FloatImage ToFloatImage(const MapArgument& map) {
  const size_t count = static_cast<size_t>(map.width) * map.height;
  return FloatImage{map.view.width, map.view.height,
                    FloatPixels(map.view.pixels, map.view.pixels + count)};
}

void ThrowOsError(const std::string& message) {
  PyErr_SetString(PyExc_OSError, message.c_str());
  throw py::error_already_set();
}

std::string ToPath(py::handle object) {
  const py::bytes encoded = py::module_::import("os").attr("fsencode")(object);
  std::string path = encoded.cast<std::string>();
  // The C library would end the path at the NUL and read or write another
  // file; Python's open() refuses it in these words.
  if (path.find('\0') != std::string::npos) {
    throw py::value_error("embedded null byte");
  }
  return path;
}

py::array_t<float> MapArray(FloatImage&& image) {
  const py::ssize_t height = image.height;
  const py::ssize_t width = image.width;
  return TakeOver(std::move(image.pixels), {height, width});
}

py::array_t<uint8_t> GrayArray(GrayImage&& pixels, uint32_t width,
                               uint32_t height) {
  return TakeOver(std::move(pixels), {static_cast<py::ssize_t>(height),
                                      static_cast<py::ssize_t>(width)});
}

py::array_t<uint8_t> RgbArray(RgbImage&& pixels, int32_t width,
                              int32_t height) {
  return TakeOver(std::move(pixels), {static_cast<py::ssize_t>(height),
                                      static_cast<py::ssize_t>(width), 3});
}
