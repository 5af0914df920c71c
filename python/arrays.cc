/*
 * Turns Python arguments into C-contiguous arrays with raw pixel pointers for the library, and
 * library buffers into numpy arrays. An argument passes through ToArray, then a check of its
 * dimensions and pixel count, then a dtype conversion, and ends in a MapArgument or MaskArgument.
 * Each of these holds both a pointer and the numpy array that owns the memory, so the pointer is
 * good only while that array is referenced. Results go the other way through TakeOver, which hands
 * a vector's memory to numpy. Nearly every function here uses the Python C API, so callers must
 * hold the GIL.
 */
#include "python/arrays.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "evaluation/evaluation_totals.h"
#include "io/missing_values.h"

namespace py = pybind11;

namespace {

// The library counts pixels in 32-bit counters, as the PFM reader limits
// them.
constexpr int64_t kMaxPixelCount = std::numeric_limits<int32_t>::max();

// DLPack's device type of the host's memory.
constexpr int kDlpackCpu = 1;

std::string DtypeText(const py::array& array) {
  return py::str(array.dtype()).cast<std::string>();
}

// What a tensor's DLPack device says, as the user would name it: torch's
// "cuda:0", or the DLPack device type.
std::string DeviceText(py::handle tensor, py::handle device) {
  // `device` may be None here, when the DLPack query failed; a torch tensor still gives a useful
  // text through its own attribute, such as "meta".
  if (py::hasattr(tensor, "device")) {
    return py::str(tensor.attr("device")).cast<std::string>();
  }
  return "DLPack device type " + py::str(device).cast<std::string>();
}

// Compares the module name as text, so torch need not be imported to answer for another library's
// tensor. The string test comes first because a class may set `__module__` to anything.
bool IsTorchTensor(py::handle object) {
  const py::object module = py::type::handle_of(object).attr("__module__");
  return py::isinstance<py::str>(module) &&
         module.cast<std::string>() == "torch";
}

// A tensor read in place through DLPack: numpy's array then shares its
// memory, so a float32 tensor in C order is evaluated without a copy.
// DLPack knows no gradients, so a tensor that requires grad is read
// through .detach(), the same memory. It has no bool type either: a torch
// bool tensor is read as its bytes (0 and 1), viewed as bool again.
py::array FromDlpack(py::handle object, const char* name, const char* hint) {
  py::object tensor = py::reinterpret_borrow<py::object>(object);
  py::object device;
  try {
    // `__dlpack_device__` returns a pair of device type and device number; only the type matters
    // here. If the call raises, `device` stays a null handle, which the next test treats like a
    // device other than the CPU.
    device = tensor.attr("__dlpack_device__")()[py::int_(0)];
  } catch (const py::error_already_set&) {
    // torch has no DLPack device for "meta", say.
  }
  if (!device || py::int_(device).cast<int>() != kDlpackCpu) {
    throw py::value_error(std::string(name) + " is a tensor on " +
                          DeviceText(tensor, device ? device : py::none()) +
                          "; move it to the CPU first with .cpu()");
  }
  // These attributes are not part of the DLPack protocol, so each is looked up before use; tensors
  // of other libraries pass through unchanged.
  if (py::hasattr(tensor, "requires_grad") &&
      py::bool_(tensor.attr("requires_grad")) &&
      py::hasattr(tensor, "detach")) {
    tensor = tensor.attr("detach")();
  }
  const py::module_ numpy = py::module_::import("numpy");
  // The order matters: torch is imported only once the tensor is known to come from it. Dtypes in
  // torch are single objects, so identity is enough.
  const bool is_torch_bool =
      IsTorchTensor(tensor) &&
      tensor.attr("dtype").is(py::module_::import("torch").attr("bool"));
  if (is_torch_bool) {
    tensor = tensor.attr("view")(py::module_::import("torch").attr("uint8"));
  }
  py::object array;
  try {
    array = numpy.attr("from_dlpack")(tensor);
  } catch (py::error_already_set& failure) {
    // Another dtype (bfloat16), layout (sparse) or a conjugate view: the
    // exporter's own words say which.
    const std::string reason = py::str(failure.value()).cast<std::string>();
    const std::string dtype =
        py::hasattr(tensor, "dtype")
            ? " of dtype " + py::str(tensor.attr("dtype")).cast<std::string>()
            : "";
    throw py::value_error(std::string(name) + " is a tensor" + dtype +
                          " that numpy cannot read (" + reason +
                          "); convert it first with " + hint);
  }
  // Both types take one byte, so shape and memory stay the same. Without this step ToMaskBytes
  // would see uint8 and keep true as 1 instead of making it 255.
  if (is_torch_bool) array = array.attr("view")(numpy.attr("bool_"));
  return py::reinterpret_steal<py::array>(array.release());
}

// The dimension count is tested first, since shape(1) does not exist for a 1-D array.
void CheckTwoDimensional(const py::array& array, const char* name) {
  if (array.ndim() != 2) {
    throw py::value_error(std::string(name) +
                          " must be a 2-D array, not one of shape " +
                          ShapeText(array));
  }
  CheckPixelCount(array.shape(0), array.shape(1), name, ShapeText(array));
}

// Takes over a vector: the array's memory is the vector's, freed with it.
template <typename Vector>
py::array_t<typename Vector::value_type> TakeOver(
    Vector&& values, std::vector<py::ssize_t> shape) {
  // Moving the vector keeps its buffer, and the capsule, passed as the array's base object,
  // deletes the vector when the last array using it goes. The array constructor cannot check the
  // buffer's length, so `shape` must multiply out to the number of values. Call it with an rvalue:
  // for an lvalue, Vector would be deduced as a reference type and not compile.
  auto* owned = new Vector(std::move(values));
  py::capsule owner(
      owned, [](void* pointer) { delete static_cast<Vector*>(pointer); });
  return py::array_t<typename Vector::value_type>(std::move(shape),
                                                  owned->data(), owner);
}

}  // namespace

py::array ToArray(py::handle object, const char* name, const char* hint) {
  // numpy arrays offer `__dlpack__` too, so they are excluded first: DLPack cannot carry all of
  // them, a foreign byte order for example, while asarray returns them as they are.
  if (!py::isinstance<py::array>(object) && py::hasattr(object, "__dlpack__") &&
      py::hasattr(object, "__dlpack_device__")) {
    return FromDlpack(object, name, hint);
  }
  return py::reinterpret_steal<py::array>(
      py::module_::import("numpy").attr("asarray")(object).release());
}

std::string ShapeText(const py::array& array) {
  std::string text = "(";
  for (py::ssize_t d = 0; d < array.ndim(); ++d) {
    if (d > 0) text += ", ";
    text += std::to_string(array.shape(d));
  }
  // Written as Python prints a tuple: (4, 5) for two dimensions, (5,) for one and () for a scalar.
  return text + (array.ndim() == 1 ? ",)" : ")");
}

void CheckPixelCount(py::ssize_t height, py::ssize_t width, const char* name,
                     const std::string& shape) {
  // Each side is tested before the product, so the 64-bit multiplication cannot overflow. It also
  // refuses an empty map with one huge side, whose size would not fit the int32_t fields ToMap
  // fills. For example, 46340 × 46340 = 2147395600 passes and 46341 × 46341 = 2147488281 is
  // refused.
  if (height > kMaxPixelCount || width > kMaxPixelCount ||
      height * width > kMaxPixelCount) {
    throw py::value_error(std::string(name) + " has shape " + shape +
                          ", more than 2147483647 pixels");
  }
}

py::array ToFloat32(const py::array& array, const char* name) {
  const char kind = array.dtype().kind();
  // Tested before converting, because forcecast would also accept bool and complex arrays,
  // dropping the imaginary part of the latter.
  if (kind != 'f' && kind != 'i' && kind != 'u') {
    throw py::value_error(std::string(name) +
                          " must hold real numbers (float32, or a float or "
                          "integer type to convert), not " +
                          DtypeText(array));
  }
  // forcecast converts as numpy's astype(float32) does: floats round to
  // nearest, out-of-range values become infinite, NaN stays NaN.
  py::array converted =
      py::array_t<float, py::array::c_style | py::array::forcecast>::ensure(
          array);
  if (!converted) throw py::error_already_set();
  return converted;
}

py::array ToMaskBytes(const py::array& array, const char* name,
                      bool* is_from_bool) {
  const char kind = array.dtype().kind();
  *is_from_bool = kind == 'b';
  if (kind == 'b') {
    // Brings strided or transposed views into C order, so that one flat index addresses the same
    // pixel in `flags` and in `converted`.
    const auto flags =
        py::array_t<bool, py::array::c_style | py::array::forcecast>::ensure(
            array);
    std::vector<py::ssize_t> shape(array.shape(), array.shape() + array.ndim());
    py::array_t<uint8_t> converted(shape);
    const bool* source = flags.data();
    uint8_t* target = converted.mutable_data();
    const py::ssize_t count = flags.size();
    for (py::ssize_t i = 0; i < count; ++i) target[i] = source[i] ? 255 : 0;
    return converted;
  }
  // The item size keeps out wider unsigned types such as uint16; int8 has kind 'i' and is refused
  // as well.
  if (kind == 'u' && array.itemsize() == 1) {
    return py::array_t<uint8_t, py::array::c_style |
                                    py::array::forcecast>::ensure(array);
  }
  throw py::value_error(std::string(name) + " must be uint8 or bool, not " +
                        DtypeText(array));
}

MapArgument ToMap(py::handle object, const char* name) {
  const py::array array = ToArray(object, name, ".float()");
  // Must come before the sizes are narrowed to int32_t below, and it spares converting an array
  // that is refused anyway.
  CheckTwoDimensional(array, name);
  MapArgument map;
  map.array = ToFloat32(array, name);
  map.height = map.array.shape(0);
  map.width = map.array.shape(1);
  // The pointer comes from `map.array`, not from `array`: after a conversion these are different
  // objects, and `array` is released on return. Copying or moving the MapArgument leaves the
  // pointer good, as only a reference to the numpy array changes hands.
  map.view = FloatImageView{static_cast<int32_t>(map.width),
                            static_cast<int32_t>(map.height),
                            static_cast<const float*>(map.array.data())};
  return map;
}

namespace {

MaskArgument MaskOf(const py::array& array, const char* name);

}  // namespace

MaskArgument ToMask(py::handle object, const char* name,
                    const MapArgument& shape_of) {
  const py::array array = ToArray(object, name, ".bool()");
  CheckTwoDimensional(array, name);
  // Compares both sides, not the pixel count, so a (2, 3) mask is refused for (3, 2) maps.
  if (array.shape(0) != shape_of.height || array.shape(1) != shape_of.width) {
    throw py::value_error(std::string(name) + " has shape " + ShapeText(array) +
                          " but the maps have shape (" +
                          std::to_string(shape_of.height) + ", " +
                          std::to_string(shape_of.width) + ")");
  }
  return MaskOf(array, name);
}

// The sizes go out through the pointers because MaskArgument, unlike MapArgument, has no fields
// for them.
MaskArgument ToMaskOfAnyShape(py::handle object, const char* name,
                              py::ssize_t* height, py::ssize_t* width) {
  const py::array array = ToArray(object, name, ".bool()");
  CheckTwoDimensional(array, name);
  *height = array.shape(0);
  *width = array.shape(1);
  return MaskOf(array, name);
}

namespace {

MaskArgument MaskOf(const py::array& array, const char* name) {
  MaskArgument mask;
  mask.array = ToMaskBytes(array, name, &mask.is_from_bool);
  // Taken from the converted array, which the struct keeps, and not from the argument, which may
  // be a temporary.
  mask.pixels = static_cast<const uint8_t*>(mask.array.data());
  return mask;
}

}  // namespace

MaskArgument MaskOfEveryPixel(py::ssize_t height, py::ssize_t width) {
  py::array_t<uint8_t> pixels({height, width});
  std::fill_n(pixels.mutable_data(), pixels.size(), kNonOccluded);
  MaskArgument mask;
  // The pointer must be read before the move, which leaves `pixels` without an array.
  mask.pixels = pixels.data();
  mask.array = std::move(pixels);
  mask.is_everywhere = true;
  return mask;
}

MaskArgument ToOptionalMask(py::handle object, const char* name,
                            const MapArgument& shape_of) {
  if (object.is_none()) {
    return MaskOfEveryPixel(shape_of.height, shape_of.width);
  }
  return ToMask(object, name, shape_of);
}

void WarnOfEmptyMask(const MaskArgument& mask, size_t pixel_count,
                     const std::function<std::string(MaskMarks)>& text) {
  // Leaves before the pixels are scanned. An empty text below likewise means there is nothing to
  // warn of.
  if (mask.is_from_bool || mask.is_everywhere) return;
  const std::string warning = text(FindMaskMarks(mask.pixels, pixel_count));
  if (warning.empty()) return;
  // A warnings filter may turn the warning into an exception.
  if (PyErr_WarnEx(PyExc_UserWarning, warning.c_str(), 1) != 0) {
    throw py::error_already_set();
  }
}

MapArgument WithMissingValuesMarked(const MapArgument& map, float missing) {
  // This first shares the caller's array, and both the view and the array are replaced below.
  // Marking in place would not do, since ToMap may have used the caller's own memory without a
  // copy.
  MapArgument marked = map;
  py::array_t<float> copy({map.height, map.width});
  const size_t count = static_cast<size_t>(map.width) * map.height;
  std::copy(map.view.pixels, map.view.pixels + count, copy.mutable_data());
  MarkMissingValues(missing, copy.mutable_data(), count);
  marked.view.pixels = copy.data();
  marked.array = std::move(copy);
  return marked;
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
  // The pixels are copied, so the record stays usable after the numpy array is gone.
  return FloatImage{map.view.width, map.view.height,
                    FloatPixels(map.view.pixels, map.view.pixels + count)};
}

void ThrowOsError(const std::string& message) {
  // The Python error has to be set first: error_already_set picks up the interpreter's current
  // error when it is constructed.
  PyErr_SetString(PyExc_OSError, message.c_str());
  throw py::error_already_set();
}

std::string ToPath(py::handle object) {
  // fsencode itself raises TypeError for an object that is not a path. The cast to std::string
  // goes by length, so a NUL inside survives for the search below.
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
  // Rows come first in numpy's shape, so height precedes width.
  return TakeOver(std::move(image.pixels), {height, width});
}

py::array_t<uint8_t> GrayArray(GrayImage&& pixels, uint32_t width,
                               uint32_t height) {
  return TakeOver(std::move(pixels), {static_cast<py::ssize_t>(height),
                                      static_cast<py::ssize_t>(width)});
}

py::array_t<uint8_t> RgbArray(RgbImage&& pixels, int32_t width,
                              int32_t height) {
  // The last axis holds the three bytes of a pixel, so the buffer needs height × width × 3 values:
  // 24 for an image of 2 rows and 4 columns.
  return TakeOver(std::move(pixels), {static_cast<py::ssize_t>(height),
                                      static_cast<py::ssize_t>(width), 3});
}

std::string TypeName(py::handle object) {
  // The bare class name without its module: "list" for a list, "Tensor" for a torch tensor.
  return py::str(py::type::of(object).attr("__name__")).cast<std::string>();
}
