#ifndef IO_PNG_READING_H_
#define IO_PNG_READING_H_

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "io/file_reading.h"
#include "io/png_metadata_chunks.h"

// What the PNG readers that give a reason share (the map and colour
// readers; the mask reader keeps libpng's own lines): their reasons, the
// signature's size, the bound on inflation and libpng's silent handlers.

constexpr char kNotPngReason[] =
    "The file does not start with a PNG signature.";
constexpr char kDamagedPngReason[] = "The PNG file is damaged or cut short.";
constexpr char kPngTooLargeReason[] =
    "The PNG header declares more pixels than the file can hold.";

constexpr size_t kPngSignatureSize = 8;

// A deflate stream gives at most 258 bytes for a length code and a distance
// code of one bit each: 1032 bytes per byte.
constexpr uint64_t kMaxPngInflation = 1032;

// The reason a caller gets says what went wrong; libpng's own lines would
// come on top of it, from whichever scene's thread, so they are not
// printed.
inline void StopPngSilently(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

inline void IgnorePngWarning(png_structp, png_const_charp) {}

// The first steps of a read of the open `file`: the number of bytes it
// still holds (a regular file only), its signature, then libpng's read and
// info structs with the silent handlers. Returns false with the reason,
// and nothing to free, when any step fails; the caller then sets up its
// setjmp branch before any other libpng call.
inline bool BeginPngRead(std::FILE* file, uint64_t* file_bytes,
                         png_structp* png, png_infop* info,
                         std::string* error) {
  if (!RemainingFileBytes(file, file_bytes)) {
    *error = kNotRegularFile;
    return false;
  }
  png_byte signature[kPngSignatureSize];
  if (std::fread(signature, 1, kPngSignatureSize, file) != kPngSignatureSize ||
      png_sig_cmp(signature, 0, kPngSignatureSize) != 0) {
    *error = kNotPngReason;
    return false;
  }
  *png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, StopPngSilently,
                                IgnorePngWarning);
  *info = *png ? png_create_info_struct(*png) : nullptr;
  if (!*info) {
    png_destroy_read_struct(png, nullptr, nullptr);
    *error = kDamagedPngReason;
    return false;
  }
  return true;
}

// The header of a read that BeginPngRead started, up to the image data,
// skipping the metadata chunks. Called after the caller's setjmp: libpng
// jumps there on a damaged header.
inline void ReadPngHeader(std::FILE* file, png_structp png, png_infop info) {
  png_init_io(png, file);
  png_set_sig_bytes(png, kPngSignatureSize);
  SkipPngMetadataChunks(png);
  png_read_info(png, info);
}

#endif  // IO_PNG_READING_H_
