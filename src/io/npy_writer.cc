#include "io/npy_writer.h"

#include <cstdint>
#include <cstring>

#include "io/whole_file.h"

bool WriteNpyImage(const std::string& path, const FloatImage& image) {
  std::string header = "{'descr': '<f4', 'fortran_order': False, 'shape': (" +
                       std::to_string(image.height) + ", " +
                       std::to_string(image.width) + "), }";
  // NumPy pads the header with blanks and a line feed so that the samples
  // start at a multiple of 64 bytes: 10 bytes come before the header.
  while ((10 + header.size() + 1) % 64 != 0) header += ' ';
  header += '\n';
  std::string bytes = "\x93NUMPY\x01";
  bytes.push_back('\0');
  bytes.push_back(static_cast<char>(header.size() & 0xFF));
  bytes.push_back(static_cast<char>(header.size() >> 8));
  bytes += header;
  const size_t start = bytes.size();
  bytes.resize(start + 4 * image.pixels.size());
  // Byte by byte from the bit pattern, so the file is little-endian on
  // either kind of host.
  char* out = &bytes[start];
  for (const float value : image.pixels) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    for (int i = 0; i < 4; ++i) {
      *out++ = static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
  }
  return WriteWholeFile(path, bytes);
}
