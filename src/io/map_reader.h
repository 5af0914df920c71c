#ifndef IO_MAP_READER_H_
#define IO_MAP_READER_H_

#include <cstdint>
#include <string>

#include "io/image_types.h"

// The file formats a disparity map can be read from.
enum class MapFileFormat {
  kUnknown,  // not opened, empty, or none of the others
  kPfm,      // a PFM file, "Pf" or "PF"
  kPng,
  kNpy,
};

// The format's name for messages: "PFM", "PNG", "NumPy"; empty for
// kUnknown.
const char* MapFileFormatName(MapFileFormat format);

// Reads a disparity map from the regular file at `path` (anything else is
// refused with "Not a regular file." without waiting on it), choosing the
// reader by the file's first bytes, not by its name: a grayscale PFM file
// (ReadPfmStream), a 16-bit gray PNG (ReadPngDisparityStream) or a NumPy
// array (ReadNpyStream). `format` receives the format found, also on
// failure.
//
// On failure returns false with one reason in `error`: the reader's own, or
// for a 3-channel "PF" file "Found a 3-channel PFM file (PF), such as
// optical flow; a one-channel Pf map is needed.", and for any other content
// a sentence that names what it is ("Found a JPEG file; ...").
bool ReadMapFile(const std::string& path, FloatImage* image,
                 MapFileFormat* format, std::string* error);

// The same, but whatever the format, a header that declares more than
// `max_pixels` pixels is refused before the pixels are allocated, with the
// reason "More pixels than the limit of N.".
bool ReadMapFile(const std::string& path, int64_t max_pixels, FloatImage* image,
                 MapFileFormat* format, std::string* error);

#endif  // IO_MAP_READER_H_
