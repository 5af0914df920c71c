#ifndef PYTHON_ARRAYS_H_
#define PYTHON_ARRAYS_H_

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "evaluation/disparity_evaluation.h"
#include "io/image_types.h"
#include "scene/mask_warnings.h"

// The conversions at the module's edge: Python objects to the library's
// views and records, and the library's buffers to numpy arrays. Every
// mistake raises ValueError with the argument's name and the sizes.
//
// A tensor (an object with __dlpack__, such as torch's) is read through
// numpy.from_dlpack, in place: a float32 tensor in C order is not copied,
// one that requires grad is read through .detach(), and a torch bool
// tensor as a bool array. A tensor on another device than the CPU, or one
// that DLPack cannot carry (bfloat16, sparse), raises ValueError saying
// how to convert it (.cpu(), .float()).

// A disparity map as a 2-D C-contiguous float32 array. A float32 array in C
// order and native byte order is used as it is; anything else numpy can
// turn into float32 (other float or integer types, another byte order, a
// strided view, a list) is converted, which copies it. `array` keeps the
// memory of `view` alive.
struct MapArgument {
  pybind11::array array;
  FloatImageView view;
  pybind11::ssize_t height = 0;
  pybind11::ssize_t width = 0;
};

MapArgument ToMap(pybind11::handle object, const char* name);

// A mask as a 2-D C-contiguous uint8 array: uint8 in C order is used as it
// is, other uint8 arrays are copied, and a bool array becomes 255 (true) and
// 0 (false) in a new array.
struct MaskArgument {
  pybind11::array array;
  const uint8_t* pixels = nullptr;
  bool is_from_bool = false;
  bool is_everywhere = false;  // made for mask=None, every value 255
};

MaskArgument ToMask(pybind11::handle object, const char* name,
                    const MapArgument& shape_of);

// The steps of ToMap and ToMask, for arrays of several maps: any object as
// a numpy array (a tensor through DLPack; `hint` says how to convert one
// that cannot be read), its shape as numpy shows it, the check that a map
// of `height` × `width` fits the library's 32-bit pixel counts, and an
// array of any shape converted as ToMap converts a map's and ToMask a
// mask's values (`is_from_bool` tells whether a bool array became bytes).
pybind11::array ToArray(pybind11::handle object, const char* name,
                        const char* hint);
std::string ShapeText(const pybind11::array& array);
void CheckPixelCount(pybind11::ssize_t height, pybind11::ssize_t width,
                     const char* name, const std::string& shape);
pybind11::array ToFloat32(const pybind11::array& array, const char* name);
pybind11::array ToMaskBytes(const pybind11::array& array, const char* name,
                            bool* is_from_bool);

// Warns with UserWarning, as the batch tool warns of a mask file, when a
// uint8 mask of `pixel_count` values marks no pixel 255; `text` makes the
// warning from what the mask holds. A bool mask says what it marks, and
// mask=None marks every pixel.
void WarnOfEmptyMask(const MaskArgument& mask, size_t pixel_count,
                     const std::function<std::string(MaskMarks)>& text);

// A copy of `map` whose values of exactly `missing` are no value (see
// MarkMissingValues): the caller's array keeps its values.
MapArgument WithMissingValuesMarked(const MapArgument& map, float missing);

// A mask of `shape_of`'s shape whose every value is 255: mask=None, for the
// data sets that have no occlusion masks, where every pixel with ground
// truth counts as non-occluded.
MaskArgument MaskOfEveryPixel(pybind11::ssize_t height,
                              pybind11::ssize_t width);

// ToMask, or MaskOfEveryPixel for None.
MaskArgument ToOptionalMask(pybind11::handle object, const char* name,
                            const MapArgument& shape_of);

// The same for a mask whose shape the library checks (a scene's of
// evaluate_benchmark); `height` and `width` receive its shape.
MaskArgument ToMaskOfAnyShape(pybind11::handle object, const char* name,
                              pybind11::ssize_t* height,
                              pybind11::ssize_t* width);

// Raises ValueError unless `map` has the shape of `reference`.
void CheckSameShape(const MapArgument& map, const char* name,
                    const MapArgument& reference, const char* reference_name);

// A copy of the map as the library's record.
FloatImage ToFloatImage(const MapArgument& map);

// Raises OSError with `message`.
[[noreturn]] void ThrowOsError(const std::string& message);

// A path as str, bytes or os.PathLike, in the file system's encoding.
// Raises ValueError "embedded null byte" for a path with a NUL, as open()
// does.
std::string ToPath(pybind11::handle object);

// Arrays that take over the memory of a library buffer, without copying.
pybind11::array_t<float> MapArray(FloatImage&& image);
pybind11::array_t<uint8_t> GrayArray(GrayImage&& pixels, uint32_t width,
                                     uint32_t height);
pybind11::array_t<uint8_t> RgbArray(RgbImage&& pixels, int32_t width,
                                    int32_t height);

// The name of `object`'s type, as messages about a wrong argument give it.
std::string TypeName(pybind11::handle object);

#endif  // PYTHON_ARRAYS_H_
