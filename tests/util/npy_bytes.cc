/*
 * Builds .npy files as byte strings. NpyMapFile joins a header from NpyHeaderDict and the data
 * from NpySamples through NpyFile. Each sample is converted by AppendSample to the type named in
 * `descr`, and AppendBits puts its bytes in order. Float16 values are encoded by looking them up
 * in a table of all decoded halves.
 */
#include "util/npy_bytes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>

namespace {

// 0x3C00 with size 2 gives 3C 00 in big-endian order and 00 3C in little-endian.
void AppendBits(uint64_t bits, size_t size, bool is_big_endian,
                std::string* bytes) {
  for (size_t i = 0; i < size; ++i) {
    const size_t shift = 8 * (is_big_endian ? size - 1 - i : i);
    bytes->push_back(static_cast<char>((bits >> shift) & 0xFF));
  }
}

double HalfValue(uint16_t bits) {
  const int exponent = (bits >> 10) & 0x1F;
  const int mantissa = bits & 0x3FF;
  const double sign = (bits & 0x8000) ? -1.0 : 1.0;
  if (exponent == 0x1F) {
    return mantissa ? std::numeric_limits<double>::quiet_NaN()
                    : sign * std::numeric_limits<double>::infinity();
  }
  // Subnormals have no implicit leading bit: mantissa 1 is 2^-24, the smallest positive half.
  if (exponent == 0) return sign * std::ldexp(mantissa, -24);
  // The implicit bit is the 1024. For 0x3C00 the exponent is 15 and the mantissa 0: 1024 * 2^(15 -
  // 25) = 1.
  return sign * std::ldexp(1024 + mantissa, exponent - 25);
}

void AppendSample(const NpyLayout& layout, float value, std::string* bytes) {
  // Any first character but '>' means little-endian, and any type but f2 and f8 is written as
  // float32.
  const bool is_big_endian = layout.descr[0] == '>';
  const std::string type = layout.descr.substr(1);
  if (type == "f2") {
    AppendBits(HalfBits(value), 2, is_big_endian, bytes);
  } else if (type == "f8") {
    const double wide = value;
    uint64_t bits;
    std::memcpy(&bits, &wide, sizeof(bits));
    AppendBits(bits, 8, is_big_endian, bytes);
  } else {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    AppendBits(bits, 4, is_big_endian, bytes);
  }
}

}  // namespace

std::string NpyHeaderDict(const std::string& descr, bool is_fortran_order,
                          const std::string& shape) {
  return "{'descr': '" + descr +
         "', 'fortran_order': " + (is_fortran_order ? "True" : "False") +
         ", 'shape': " + shape + ", }";
}

std::string NpyFile(const std::string& header, const std::string& samples,
                    int major_version) {
  const size_t length_size = major_version == 1 ? 2 : 4;
  // The 8 bytes are the six of the magic string and two of version. In version 1 the prefix is 10,
  // so a header of 60 characters is padded to 117, and with the line feed the samples start at
  // 128.
  const size_t prefix = 8 + length_size;
  std::string padded = header;
  while ((prefix + padded.size() + 1) % 64 != 0) padded += ' ';
  padded += '\n';
  std::string bytes = "\x93NUMPY";
  bytes.push_back(static_cast<char>(major_version));
  bytes.push_back('\0');
  AppendBits(padded.size(), length_size, false, &bytes);
  return bytes + padded + samples;
}

std::string NpySamples(const NpyLayout& layout, int32_t width,
                       const std::vector<float>& pixels) {
  std::string bytes;
  const size_t columns = static_cast<size_t>(width);
  // A width of 0 would divide by zero; it gives no rows.
  const size_t rows = columns == 0 ? 0 : pixels.size() / columns;
  if (layout.is_fortran_order) {
    // Column by column: the rows 1 2 3 and 4 5 6 are stored as 1 4 2 5 3 6.
    for (size_t x = 0; x < columns; ++x) {
      for (size_t y = 0; y < rows; ++y) {
        AppendSample(layout, pixels[y * columns + x], &bytes);
      }
    }
  } else {
    for (const float value : pixels) AppendSample(layout, value, &bytes);
  }
  return bytes;
}

std::string NpyMapFile(const NpyLayout& layout, int32_t width, int32_t height,
                       const std::vector<float>& pixels) {
  const std::string shape =
      "(" + std::to_string(height) + ", " + std::to_string(width) + ")";
  return NpyFile(NpyHeaderDict(layout.descr, layout.is_fortran_order, shape),
                 NpySamples(layout, width, pixels), layout.major_version);
}

uint16_t HalfBits(float value) {
  if (std::isnan(value)) return 0x7E00;
  // Built once, on the first call that isn't given a NaN.
  static const std::map<double, uint16_t> kHalves = [] {
    std::map<double, uint16_t> halves;
    for (uint32_t bits = 0; bits < 0x10000; ++bits) {
      const double half = HalfValue(static_cast<uint16_t>(bits));
      // -0 and +0 compare equal; each keeps its own entry below.
      if (!std::isnan(half) && half != 0) {
        halves[half] = static_cast<uint16_t>(bits);
      }
    }
    return halves;
  }();
  if (value == 0) return std::signbit(value) ? 0x8000 : 0;
  const auto found = kHalves.find(value);
  // A value such as 0.1f lies between two halves and is not in the table.
  if (found == kHalves.end()) std::abort();
  return found->second;
}
