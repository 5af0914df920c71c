#ifndef IO_PNG_READING_H_
#define IO_PNG_READING_H_

#include <png.h>

#include <cstddef>
#include <cstdint>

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

#endif  // IO_PNG_READING_H_
