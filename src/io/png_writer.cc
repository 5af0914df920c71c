/*
 * Encodes pixel rows as PNG through libpng and gives the result its name only once it is complete.
 * The writers check the size, open a temporary file and let WriteOpenPng fill it; then they commit
 * it, hand it to a group, or abandon it on failure. WriteOpenPng never closes the stream, so that
 * stays with its callers.
 */
#include "io/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "io/png_messages.h"

bool WriteOpenPng(std::FILE* file, int32_t width, int32_t height, int bit_depth,
                  bool is_color, const uint8_t* pixels,
                  PngCompression compression) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  ApplyPngMessageHold(png);
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Volatile because it changes after setjmp: a plain local would have an indeterminate value once
  // libpng jumps back.
  png_bytep* volatile rows = nullptr;
  // A libpng error in any later call lands here and returns false. Before the row table exists
  // `rows` is null, and deleting null does nothing.
  if (setjmp(*png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
    delete[] rows;
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  const size_t channels = is_color ? 3 : 1;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width),
               static_cast<png_uint_32>(height), bit_depth,
               is_color ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (compression == PngCompression::kFast) {
    // On the benchmark and example images, no filter at level 1 is both
    // the fastest and the smallest of the five filters and the adaptive
    // choice.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  }
  png_write_info(png, info);
  // libpng only reads the rows, but its row type is not const.
  png_bytep first_byte = const_cast<png_bytep>(pixels);
  // Widened to size_t before multiplying, so large images do not overflow 32 bits. A 16-bit RGB
  // row of 5 pixels takes 5 * 3 * 2 = 30 bytes; rows follow each other without padding.
  const size_t row_bytes =
      static_cast<size_t>(width) * channels * (bit_depth / 8);
  rows = new png_bytep[height];
  for (int32_t row = 0; row < height; ++row) {
    rows[row] = first_byte + row_bytes * row;
  }
  png_write_image(png, rows);
  delete[] rows;
  // png_write_end can still fail and jump to the handler above, which would otherwise delete the
  // table a second time.
  rows = nullptr;
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool WritePngImage(const std::string& path, int32_t width, int32_t height,
                   bool is_color, const uint8_t* pixels,
                   const std::string& root, PngCompression compression) {
  // PNG holds no image without rows or columns; nothing is created for one.
  if (width <= 0 || height <= 0) return false;
  WholeFile whole;
  const bool is_open = root.empty() ? OpenWholeFile(path, &whole)
                                    : OpenWholeFileBelow(root, path, &whole);
  if (!is_open) return false;
  if (!WriteOpenPng(whole.file, width, height, 8, is_color, pixels,
                    compression)) {
    AbandonWholeFile(&whole);
    return false;
  }
  return CommitWholeFile(&whole);
}

void WritePngImageInGroup(const std::string& path, int32_t width,
                          int32_t height, bool is_color, const uint8_t* pixels,
                          PngCompression compression, int key,
                          WholeFileGroup* group) {
  WholeFile whole;
  // The size is tested first, so an empty image opens no file but still counts as a failure under
  // `key`.
  if (width <= 0 || height <= 0 || !OpenWholeFileInGroup(group, path, &whole)) {
    AddFailureToGroup(group, key, path);
    return;
  }
  if (!WriteOpenPng(whole.file, width, height, 8, is_color, pixels,
                    compression)) {
    AbandonWholeFile(&whole);
    AddFailureToGroup(group, key, path);
    return;
  }
  // No commit here: the name is taken when the group is committed.
  AddWholeFileToGroup(group, key, path, &whole);
}

bool WritePngImage(const std::string& path, int32_t width, int32_t height,
                   bool is_color, const std::vector<uint8_t>& pixels,
                   const std::string& root, PngCompression compression) {
  return WritePngImage(path, width, height, is_color, pixels.data(), root,
                       compression);
}

bool WritePngImage(const std::string& path, int32_t width, int32_t height,
                   const GrayImage& pixels, const std::string& root,
                   PngCompression compression) {
  // False selects one gray channel, so each pixel is one byte.
  return WritePngImage(path, width, height, false, pixels.data(), root,
                       compression);
}
