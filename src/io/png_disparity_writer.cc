#include "io/png_disparity_writer.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>

#include "io/png_messages.h"
#include "io/whole_file.h"

namespace {

// Runs libpng over an open file; false when libpng reports an error, a
// failed write among them. `bytes` holds the rows, two bytes per value,
// the most significant first, as PNG stores them.
bool WriteOpenPng(std::FILE* file, int32_t width, int32_t height,
                  std::vector<png_byte>* bytes) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  ApplyPngMessageHold(png);
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  png_bytep* volatile rows = nullptr;
  if (setjmp(*png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
    delete[] rows;
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width),
               static_cast<png_uint_32>(height), 16, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const size_t row_bytes = 2 * static_cast<size_t>(width);
  rows = new png_bytep[height];
  for (int32_t row = 0; row < height; ++row) {
    rows[row] = bytes->data() + row_bytes * row;
  }
  png_write_image(png, rows);
  delete[] rows;
  rows = nullptr;
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

uint16_t DevkitPngValue(float value) {
  if (!std::isfinite(value) || !(value > 0)) return 0;
  const float scaled = std::trunc(value * 256.0f);
  return scaled < 1 ? 1 : static_cast<uint16_t>(scaled);
}

size_t FindValueBeyondPngRange(const FloatImage& image) {
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const float value = image.pixels[i];
    if (std::isfinite(value) && value >= 256) return i;
  }
  return image.pixels.size();
}

bool WritePngDisparityValues(const std::string& path, int32_t width,
                             int32_t height,
                             const std::vector<uint16_t>& values) {
  if (width <= 0 || height <= 0) return false;
  std::vector<png_byte> bytes(2 * values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    bytes[2 * i] = static_cast<png_byte>(values[i] >> 8);
    bytes[2 * i + 1] = static_cast<png_byte>(values[i] & 0xFF);
  }
  WholeFile whole;
  if (!OpenWholeFile(path, &whole)) return false;
  if (!WriteOpenPng(whole.file, width, height, &bytes)) {
    AbandonWholeFile(&whole);
    return false;
  }
  return CommitWholeFile(&whole);
}
