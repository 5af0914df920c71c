#ifndef IO_PNG_WRITER_H_
#define IO_PNG_WRITER_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "io/image_types.h"
#include "io/whole_file.h"
#include "io/whole_file_group.h"

// How hard the writer compresses. kDefault is libpng's default compression
// and filtering, whose bytes the tools' images have always had; kFast is
// zlib level 1 without filters, which measures about seven times faster
// with files of about the same size on the benchmark scenes. Both decode to
// the same pixels.
enum class PngCompression { kDefault, kFast };

// Writes an 8-bit PNG file at `path`, whole (see OpenWholeFile): RGB (colour
// type 2) when `is_color` is set, else gray (colour type 0); no interlacing,
// compressed as `compression` says.
//
// `pixels` holds at least width × height × channels bytes, row-major with the
// top row first; with colour each pixel is red, green, blue.
//
// Returns true when the whole file was written and has taken its name. On
// any failure (the file cannot be created, a zero width or height, a write
// error, a full disk) returns false; the temporary file is removed and
// whatever `path` held stays as it was, so no truncated image is left under
// it. With a `root`, `path` lies in folders below it that are opened
// without following a link (see OpenWholeFileBelow).
bool WritePngImage(const std::string& path, int32_t width, int32_t height,
                   bool is_color, const std::vector<uint8_t>& pixels,
                   const std::string& root = "",
                   PngCompression compression = PngCompression::kDefault);

// The same over `pixels` held elsewhere.
bool WritePngImage(const std::string& path, int32_t width, int32_t height,
                   bool is_color, const uint8_t* pixels,
                   const std::string& root = "",
                   PngCompression compression = PngCompression::kDefault);

// A gray image as the mask reader holds it.
bool WritePngImage(const std::string& path, int32_t width, int32_t height,
                   const GrayImage& pixels, const std::string& root = "",
                   PngCompression compression = PngCompression::kDefault);

// As WritePngImage, for a file of the group's folder that takes its name
// when the group is committed (see whole_file_group.h); whether it is
// written shows there, under `key`.
void WritePngImageInGroup(const std::string& path, int32_t width,
                          int32_t height, bool is_color, const uint8_t* pixels,
                          PngCompression compression, int key,
                          WholeFileGroup* group);

// Runs libpng over a file opened for writing: `pixels` holds width ×
// height × channels samples of `bit_depth` bits (8, or 16 with the most
// significant byte first, as PNG stores them), row-major, top row first.
// Returns false when libpng reports an error, a failed write among them.
// The writers of whole files above and the 16-bit map writer call it.
bool WriteOpenPng(std::FILE* file, int32_t width, int32_t height, int bit_depth,
                  bool is_color, const uint8_t* pixels,
                  PngCompression compression);

#endif  // IO_PNG_WRITER_H_
