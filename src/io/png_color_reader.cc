#include "io/png_color_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "io/file_reading.h"
#include "io/png_reading.h"

namespace {

// Asks libpng for the transformations that bring any stored format to
// three 8-bit samples per pixel.
void RequestColorTransformations(png_structp png, png_infop info) {
  const int color_type = png_get_color_type(png, info);
  const int bit_depth = png_get_bit_depth(png, info);
  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) {
    png_set_expand_gray_1_2_4_to_8(png);
  }
  // A tRNS chunk becomes an alpha channel, which is then dropped with any
  // other, so that every kind of transparency goes the same way.
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (bit_depth == 16) png_set_scale_16(png);
  png_set_strip_alpha(png);
  if (color_type == PNG_COLOR_TYPE_GRAY ||
      color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  // png_read_image deinterlaces by itself but warns when not asked first.
  png_set_interlace_handling(png);
}

// Refuses a size above `max_pixels`, or one that the file cannot hold.
bool CheckSize(uint32_t width, uint32_t height, uint64_t file_bytes,
               int64_t max_pixels, std::string* error) {
  const uint64_t pixels = static_cast<uint64_t>(width) * height;
  if (width == 0 || height == 0 || pixels > kMaxMapPixels) {
    *error = kInvalidMapSize;
    return false;
  }
  if (pixels > static_cast<uint64_t>(max_pixels)) {
    *error = PixelLimitReason(max_pixels);
    return false;
  }
  // Every pixel takes at least one bit of the inflated stream.
  if (pixels / 8 / kMaxPngInflation > file_bytes) {
    *error = kPngTooLargeReason;
    return false;
  }
  return true;
}

bool ReadPngColorStream(std::FILE* file, int64_t max_pixels, ColorImage* image,
                        std::string* error) {
  uint64_t file_bytes = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  if (!BeginPngRead(file, &file_bytes, &png, &info, error)) return false;
  png_bytep* volatile rows = nullptr;
  if (setjmp(*png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
    delete[] rows;
    png_destroy_read_struct(&png, &info, nullptr);
    *error = kDamagedPngReason;
    return false;
  }
  ReadPngHeader(file, png, info);
  const uint32_t width = png_get_image_width(png, info);
  const uint32_t height = png_get_image_height(png, info);
  if (!CheckSize(width, height, file_bytes, max_pixels, error)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  RequestColorTransformations(png, info);
  png_read_update_info(png, info);
  const size_t row_bytes = 3 * static_cast<size_t>(width);
  if (png_get_rowbytes(png, info) != row_bytes) {
    png_destroy_read_struct(&png, &info, nullptr);
    *error = kDamagedPngReason;
    return false;
  }
  image->width = static_cast<int32_t>(width);
  image->height = static_cast<int32_t>(height);
  image->pixels.resize(row_bytes * height);
  rows = new png_bytep[height];
  for (uint32_t y = 0; y < height; ++y) {
    rows[y] = image->pixels.data() + row_bytes * y;
  }
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  delete[] rows;
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

bool ReadPngColorImage(const std::string& path, int64_t max_pixels,
                       ColorImage* image, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    *error = kCannotOpenFile;
    return false;
  }
  const bool is_read = ReadPngColorStream(file, max_pixels, image, error);
  std::fclose(file);
  return is_read;
}
