#ifndef PYTHON_ARRAYS_H_
#define PYTHON_ARRAYS_H_

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <vector>

#include "evaluation/disparity_evaluation.h"
#include "io/image_types.h"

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

// A mask of `shape_of`'s shape whose every value is 255: mask=None, for the
// data sets that have no occlusion masks, where every pixel with ground
// truth counts as non-occluded.
MaskArgument MaskOfEveryPixel(const MapArgument& shape_of);

// ToMask, or MaskOfEveryPixel for None.
MaskArgument ToOptionalMask(pybind11::handle object, const char* name,
                            const MapArgument& shape_of);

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

#endif  // PYTHON_ARRAYS_H_
