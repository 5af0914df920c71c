/*
 * Decodes 16-bit gray PNGs into float disparities. The path overloads go through ReadMapAtPath,
 * which is handed ReadPngDisparityStream; that function starts libpng, sets its error jump, and
 * lets CheckHeader judge the header before it makes room for pixels. Rows of a plain image pass
 * one by one through a single-row buffer into AppendRow, while an interlaced image is decoded
 * whole and converted afterwards.
 */
#include "io/png_disparity_reader.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <limits>

#include "io/file_format.h"
#include "io/file_reading.h"
#include "io/png_reading.h"

namespace {

// Rows are taken in with room for this many pixels first, then twice as
// many each time, up to the declared size.
constexpr size_t kFirstPixels = size_t{1} << 20;

// PNG stores the high byte first: bytes 1 and 128 give 384, which becomes 1.5.
float Disparity(const png_byte* sample) {
  const uint32_t value = (uint32_t{sample[0]} << 8) | sample[1];
  // Every 16-bit value divided by 256 is a float, so the quotient is exact.
  return value == 0 ? std::numeric_limits<float>::infinity()
                    : static_cast<float>(value) / 256.0f;
}

void AppendRow(const png_byte* row, size_t width, size_t total,
               FloatPixels* pixels) {
  const size_t start = pixels->size();
  // Growth doubles but is capped at `total`: with 3,000,000 pixels in narrow rows the requests are
  // 1,048,576, then 2,097,152, then 3,000,000.
  if (pixels->capacity() - start < width) {
    pixels->reserve(std::min(total, std::max(2 * pixels->capacity(),
                                             std::max(kFirstPixels, width))));
  }
  pixels->resize(start + width);
  for (size_t x = 0; x < width; ++x) {
    (*pixels)[start + x] = Disparity(row + 2 * x);
  }
}

// Refuses what is no 16-bit gray map, a size above `max_pixels`, or one that
// the file cannot hold.
bool CheckHeader(png_structp png, png_infop info, uint64_t file_bytes,
                 int64_t max_pixels, std::string* error) {
  const int color_type = png_get_color_type(png, info);
  const int bit_depth = png_get_bit_depth(png, info);
  if (color_type != PNG_COLOR_TYPE_GRAY || bit_depth != 16) {
    *error = "Found " + DescribePng(bit_depth, color_type) +
             "; a disparity PNG is 16-bit gray.";
    return false;
  }
  const uint64_t width = png_get_image_width(png, info);
  const uint64_t height = png_get_image_height(png, info);
  // Dividing compares the size with the bound without forming the product; the test of `height`
  // guards the division.
  if (height != 0 && width > kMaxMapPixels / height) {
    *error = kInvalidMapSize;
    return false;
  }
  if (width * height > static_cast<uint64_t>(max_pixels)) {
    *error = PixelLimitReason(max_pixels);
    return false;
  }
  // Each row is a filter byte and two bytes per pixel before compression.
  const uint64_t raw_bytes = height * (1 + 2 * width);
  // For 1000 × 1000 pixels, 2,001,000 raw bytes need at least 1938 file bytes by this division.
  if (raw_bytes / kMaxPngInflation > file_bytes) {
    *error = kPngTooLargeReason;
    return false;
  }
  return true;
}

}  // namespace

bool ReadPngDisparityStream(std::FILE* file, int64_t max_pixels,
                            FloatImage* image, std::string* error) {
  uint64_t file_bytes = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  if (!BeginPngRead(file, &file_bytes, &png, &info, error)) return false;
  // Assigned after setjmp, so it must be volatile to keep its value across a longjmp; null until
  // then, which delete[] accepts.
  png_bytep volatile samples = nullptr;
  if (setjmp(*png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
    delete[] samples;
    png_destroy_read_struct(&png, &info, nullptr);
    *error = kDamagedPngReason;
    return false;
  }
  ReadPngHeader(file, png, info);
  if (!CheckHeader(png, info, file_bytes, max_pixels, error)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // Must come before png_read_update_info; gives 7 passes for Adam7, otherwise 1.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const uint32_t width = png_get_image_width(png, info);
  const uint32_t height = png_get_image_height(png, info);
  const size_t total = static_cast<size_t>(width) * height;
  const size_t row_bytes = 2 * static_cast<size_t>(width);
  image->width = static_cast<int32_t>(width);
  image->height = static_cast<int32_t>(height);
  // AppendRow adds at the end, so values from an earlier read would otherwise stay in front.
  image->pixels.clear();
  if (passes == 1) {
    samples = new png_byte[row_bytes];
    for (uint32_t y = 0; y < height; ++y) {
      png_read_row(png, samples, nullptr);
      AppendRow(samples, width, total, &image->pixels);
    }
  } else {
    // Adam7's passes come back to every row, so the whole map is held.
    samples = new png_byte[row_bytes * height];
    for (int pass = 0; pass < passes; ++pass) {
      for (uint32_t y = 0; y < height; ++y) {
        // Each pass fills in only its own pixels, so a row needs the same buffer in every pass to
        // keep the earlier ones.
        png_read_row(png, samples + row_bytes * y, nullptr);
      }
    }
    image->pixels.resize(total);
    for (size_t i = 0; i < total; ++i) {
      image->pixels[i] = Disparity(samples + 2 * i);
    }
  }
  delete[] samples;
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool ReadPngDisparityImage(const std::string& path, FloatImage* image,
                           std::string* error) {
  return ReadPngDisparityImage(path, kMaxMapPixels, image, error);
}

bool ReadPngDisparityImage(const std::string& path, int64_t max_pixels,
                           FloatImage* image, std::string* error) {
  return ReadMapAtPath(path, InputOpening::kAnyFile, max_pixels,
                       ReadPngDisparityStream, image, error);
}
