#ifndef UTIL_NPY_BYTES_H_
#define UTIL_NPY_BYTES_H_

#include <cstdint>
#include <string>
#include <vector>

// How a test .npy file stores a map.
struct NpyLayout {
  std::string descr = "<f4";  // "<f2", ">f8", ...
  bool is_fortran_order = false;
  int major_version = 1;  // 1, 2 or 3
};

// NumPy's header dict: "{'descr': '<f4', 'fortran_order': False, 'shape':
// (2, 3), }", as NumPy writes it.
std::string NpyHeaderDict(const std::string& descr, bool is_fortran_order,
                          const std::string& shape);

// A whole .npy file: the magic string, the version, the header's length (2
// bytes in version 1, else 4) and `header`, padded with blanks and a line
// feed so the samples start at a multiple of 64 as NumPy pads it, then
// `samples`.
std::string NpyFile(const std::string& header, const std::string& samples,
                    int major_version = 1);

// The values of a map (row-major, top row first, `width` wide) as the
// layout stores them: converted to its type (each value must be one of that
// type exactly), in its byte order, row by row or column by column.
std::string NpySamples(const NpyLayout& layout, int32_t width,
                       const std::vector<float>& pixels);

// A whole .npy file of a height × width map.
std::string NpyMapFile(const NpyLayout& layout, int32_t width, int32_t height,
                       const std::vector<float>& pixels);

// The float16 bits of `value`, which must be a float16 value exactly (NaN
// gives the quiet NaN 0x7E00); aborts otherwise. Found among all 65536
// halves, each decoded with ldexp, so it shares nothing with the reader.
uint16_t HalfBits(float value);

#endif  // UTIL_NPY_BYTES_H_
