#include "tools/map_writers.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "io/whole_file.h"

namespace {

uint16_t StoredValue(float value) {
  if (!std::isfinite(value) || !(value > 0)) return 0;
  const double scaled = std::round(static_cast<double>(value) * 256);
  return static_cast<uint16_t>(std::min(65535.0, std::max(1.0, scaled)));
}

}  // namespace

bool WritePngDisparityImage(const std::string& path, const FloatImage& image) {
  const size_t width = static_cast<size_t>(image.width);
  std::vector<png_byte> rows(2 * image.pixels.size());
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint16_t value = StoredValue(image.pixels[i]);
    rows[2 * i] = static_cast<png_byte>(value >> 8);
    rows[2 * i + 1] = static_cast<png_byte>(value & 0xFF);
  }
  std::vector<png_bytep> row_pointers;
  for (int32_t y = 0; y < image.height; ++y) {
    row_pointers.push_back(rows.data() + 2 * width * y);
  }
  WholeFile whole;
  if (!OpenWholeFile(path, &whole)) return false;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    AbandonWholeFile(&whole);
    return false;
  }
  png_init_io(png, whole.file);
  png_set_IHDR(png, info, image.width, image.height, 16, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, row_pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return CommitWholeFile(&whole);
}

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
  for (const float value : image.pixels) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    for (int i = 0; i < 4; ++i) {
      bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    }
  }
  return WriteWholeFile(path, bytes);
}
