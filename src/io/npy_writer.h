#ifndef IO_NPY_WRITER_H_
#define IO_NPY_WRITER_H_

#include <string>

#include "io/image_types.h"

// Writes `image` as a NumPy file (format version 1.0) of little-endian
// float32 in C order, shape (height, width), as numpy.save writes it, whole
// (see WriteWholeFile). Returns false when it cannot be written; `path`
// then keeps what it held.
bool WriteNpyImage(const std::string& path, const FloatImage& image);

#endif  // IO_NPY_WRITER_H_
