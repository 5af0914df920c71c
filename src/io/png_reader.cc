#include "io/png_reader.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include "io/png_messages.h"
#include "io/png_metadata_chunks.h"

namespace {

constexpr size_t kSignatureSize = 8;

// Asks libpng for the transformations that reduce any stored format to one
// 8-bit gray sample per pixel.
void RequestGrayTransformations(png_structp png, png_infop info) {
  const int color_type = png_get_color_type(png, info);
  const int bit_depth = png_get_bit_depth(png, info);
  int channels = png_get_channels(png, info);
  if (color_type == PNG_COLOR_TYPE_PALETTE) {
    png_set_palette_to_rgb(png);
    channels += 2;
  }
  if (png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_set_tRNS_to_alpha(png);
    channels += 1;
  }
  if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) {
    png_set_expand_gray_1_2_4_to_8(png);
  }
  if (bit_depth == 16) png_set_scale_16(png);
  if (channels == 2 || channels == 4) png_set_strip_alpha(png);
  if (channels == 3 || channels == 4) {
    // Negative weights select libpng's defaults; no warning for colour input.
    png_set_rgb_to_gray(png, PNG_ERROR_ACTION_NONE, -1.0, -1.0);
  }
  // Asked for before png_read_update_info, which sets up the rows for it.
  png_set_interlace_handling(png);
}

// What a read accepts of the header's size: exactly the expected one, or,
// when `is_any_size`, any of at most `max_pixels` pixels.
struct AcceptedSize {
  bool is_any_size = false;
  uint32_t width = 0;
  uint32_t height = 0;
  int64_t max_pixels = 0;
};

bool IsAccepted(const AcceptedSize& accepted, uint32_t width, uint32_t height) {
  if (accepted.is_any_size) {
    return uint64_t{width} * height <=
           static_cast<uint64_t>(std::max<int64_t>(accepted.max_pixels, 0));
  }
  return width == accepted.width && height == accepted.height;
}

// Decodes every row into `rows`, as png_read_image does, and tells `ready`,
// when not null, of each row of the last pass as it is done: an interlaced
// image's rows are final only in its last pass.
void ReadRows(png_structp png, png_bytep* rows, uint32_t height,
              ReadyRows* ready) {
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    const bool is_last = pass + 1 == passes;
    for (uint32_t row = 0; row < height; ++row) {
      png_read_row(png, rows[row], nullptr);
      if (ready && is_last) MarkRowsReady(ready, row + 1);
    }
  }
}

PngReadResult ReadPng(const std::string& path, InputOpening opening,
                      const AcceptedSize& accepted, GrayImage* pixels,
                      uint32_t* width, uint32_t* height,
                      ReadyRows* ready = nullptr) {
  std::FILE* file = nullptr;
  switch (OpenInputFile(path, opening, &file)) {
    case InputOpened::kOpened:
      break;
    case InputOpened::kNotRegularFile:
      return PngReadResult::kNotRegularFile;
    case InputOpened::kCannotOpen:
      return PngReadResult::kUnreadable;
  }
  png_byte signature[kSignatureSize];
  if (std::fread(signature, 1, kSignatureSize, file) != kSignatureSize ||
      png_sig_cmp(signature, 0, kSignatureSize) != 0) {
    std::fclose(file);
    return PngReadResult::kUnreadable;
  }
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) {
    std::fclose(file);
    return PngReadResult::kUnreadable;
  }
  ApplyPngMessageHold(png);
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    std::fclose(file);
    return PngReadResult::kUnreadable;
  }
  png_bytep* volatile rows = nullptr;
  if (setjmp(*png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
    delete[] rows;
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return PngReadResult::kUnreadable;
  }
  png_init_io(png, file);
  png_set_sig_bytes(png, kSignatureSize);
  SkipPngMetadataChunks(png);
  png_read_info(png, info);
  const uint32_t header_width = png_get_image_width(png, info);
  const uint32_t header_height = png_get_image_height(png, info);
  if (width) *width = header_width;
  if (height) *height = header_height;
  RequestGrayTransformations(png, info);
  png_read_update_info(png, info);
  MarkPngMessagesAtHeader();
  // Stop before allocating the pixels when the mask cannot belong to the
  // maps: a header may declare a size far beyond what the file holds.
  if (!IsAccepted(accepted, header_width, header_height)) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return PngReadResult::kOtherSize;
  }
  if (png_get_rowbytes(png, info) != header_width) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return PngReadResult::kUnreadable;
  }
  pixels->resize(static_cast<size_t>(header_width) * header_height);
  rows = new png_bytep[header_height];
  for (uint32_t row = 0; row < header_height; ++row) {
    rows[row] = pixels->data() + static_cast<size_t>(row) * header_width;
  }
  if (ready) MarkRowsPlaced(ready);
  ReadRows(png, rows, header_height, ready);
  delete[] rows;
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return PngReadResult::kRead;
}

}  // namespace

PngReadResult ReadPngGrayImage(const std::string& path, InputOpening opening,
                               int32_t expected_width, int32_t expected_height,
                               GrayImage* pixels, uint32_t* width,
                               uint32_t* height) {
  AcceptedSize accepted;
  accepted.width = static_cast<uint32_t>(expected_width);
  accepted.height = static_cast<uint32_t>(expected_height);
  return ReadPng(path, opening, accepted, pixels, width, height);
}

PngReadResult ReadPngGrayImageUpTo(const std::string& path, int64_t max_pixels,
                                   GrayImage* pixels, uint32_t* width,
                                   uint32_t* height, ReadyRows* ready) {
  AcceptedSize accepted;
  accepted.is_any_size = true;
  accepted.max_pixels = max_pixels;
  return ReadPng(path, InputOpening::kAnyFile, accepted, pixels, width, height,
                 ready);
}

PngReadResult ReadPngGrayImage(const std::string& path, int32_t expected_width,
                               int32_t expected_height, GrayImage* pixels,
                               uint32_t* width, uint32_t* height) {
  return ReadPngGrayImage(path, InputOpening::kAnyFile, expected_width,
                          expected_height, pixels, width, height);
}

PngReadResult ReadPngGrayImageOfAnySize(const std::string& path,
                                        InputOpening opening, GrayImage* pixels,
                                        uint32_t* width, uint32_t* height) {
  // No PNG is 0 wide, so the first read stops at the header with its size.
  const PngReadResult header =
      ReadPngGrayImage(path, opening, 0, 0, pixels, width, height);
  if (header != PngReadResult::kOtherSize) {
    return header == PngReadResult::kNotRegularFile
               ? header
               : PngReadResult::kUnreadable;
  }
  const PngReadResult read =
      ReadPngGrayImage(path, opening, static_cast<int32_t>(*width),
                       static_cast<int32_t>(*height), pixels, width, height);
  return read == PngReadResult::kOtherSize ? PngReadResult::kUnreadable : read;
}
