#ifndef IO_NPY_HEADER_H_
#define IO_NPY_HEADER_H_

#include <cstddef>
#include <cstdint>
#include <string>

// The sample types of the NumPy maps that can be read.
enum class NpyValueType { kFloat16, kFloat32, kFloat64 };

// Bytes per sample: 2, 4 or 8.
size_t NpyValueSize(NpyValueType type);

// What the header of a 2-D float array says.
struct NpyHeader {
  NpyValueType value_type = NpyValueType::kFloat32;
  bool is_big_endian = false;
  bool is_fortran_order = false;
  // Rows, then columns; a number beyond 2^32 is held as 2^32.
  uint64_t shape[2] = {0, 0};
};

// Parses the header text of a ".npy" file: a Python dict literal with
// exactly the keys 'descr', 'fortran_order' and 'shape', in any order, in
// single or double quotes, padded with blanks and line ends, as NumPy
// writes it. 'descr' must be '<f2', '<f4', '<f8' or the same with '>';
// 'fortran_order' True or False; 'shape' a tuple of two whole numbers.
//
// Returns false with one reason in `error` for anything else. A reason names
// what the header holds when it is a valid header of another array: "The
// NumPy array holds int32 values ('<i4'); a float16, float32 or float64 map
// is needed.", "The NumPy array has 3 dimensions; a 2-D map is needed."
bool ParseNpyHeader(const std::string& text, NpyHeader* header,
                    std::string* error);

#endif  // IO_NPY_HEADER_H_
