#ifndef IO_PNG_READER_H_
#define IO_PNG_READER_H_

#include <cstdint>
#include <string>

#include "io/image_types.h"
#include "io/input_file.h"
#include "io/ready_rows.h"

// Reads the PNG file at `path`, of any colour type, bit depth and interlace
// method, as one 8-bit gray value per pixel. Transparency is dropped; colour
// is turned into gray with libpng's default weights.
//
// When the size in the PNG header is not `expected_width` ×
// `expected_height`, the call returns kOtherSize right there, before any
// pixel memory is allocated. kUnreadable covers everything else that stops
// the read: no such file, not a PNG, a damaged or truncated one; with
// InputOpening::kRegularFile, kNotRegularFile is what is not a regular file
// (see OpenInputFile), refused without waiting on it. `width` and
// `height`, which may be null, receive the header's size as soon as it is
// read, and are left alone when it cannot be.
//
// On kRead `pixels` holds exactly width × height bytes, row-major, top row
// first. Otherwise `pixels` may hold partial results. libpng's default
// handlers print its own diagnostics on standard error.
enum class PngReadResult { kRead, kUnreadable, kOtherSize, kNotRegularFile };

PngReadResult ReadPngGrayImage(const std::string& path, InputOpening opening,
                               int32_t expected_width, int32_t expected_height,
                               GrayImage* pixels, uint32_t* width = nullptr,
                               uint32_t* height = nullptr);

// The same with InputOpening::kAnyFile: disparity-eval's mask.
PngReadResult ReadPngGrayImage(const std::string& path, int32_t expected_width,
                               int32_t expected_height, GrayImage* pixels,
                               uint32_t* width = nullptr,
                               uint32_t* height = nullptr);

// Reads the PNG file at `path` as ReadPngGrayImage does, at the size its
// header gives, which fills `width` and `height`: for a mask whose maps are
// not known yet. Returns kRead, kUnreadable or, with kRegularFile,
// kNotRegularFile.
PngReadResult ReadPngGrayImageOfAnySize(const std::string& path,
                                        InputOpening opening, GrayImage* pixels,
                                        uint32_t* width, uint32_t* height);

// Reads the PNG file at `path` as ReadPngGrayImage does, in one opening
// (a FIFO is read once), at the size its header gives, which fills `width`
// and `height` as soon as it is read: for a mask read before the size of
// its maps is known. A header of more than `max_pixels` pixels gives
// kOtherSize before any pixel memory is allocated. `ready`, when not null,
// learns when `pixels` has its size and how many rows are decoded, for use
// on other threads while the rest is read; the caller marks its end.
PngReadResult ReadPngGrayImageUpTo(const std::string& path, int64_t max_pixels,
                                   GrayImage* pixels, uint32_t* width,
                                   uint32_t* height,
                                   ReadyRows* ready = nullptr);

#endif  // IO_PNG_READER_H_
