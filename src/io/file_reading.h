#ifndef IO_FILE_READING_H_
#define IO_FILE_READING_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "io/image_types.h"
#include "io/input_file.h"

// What the map readers share: their common reasons, the size checks before
// allocating, the byte order of samples, and opening a path for a reader
// of open files.

constexpr char kCannotOpenFile[] = "File cannot be opened.";
constexpr char kNotRegularFile[] = "Not a regular file.";
constexpr char kInvalidMapSize[] = "Invalid width or height.";

// The most pixels a map may have at all: its width times its height must fit
// the int32_t sizes of an image.
constexpr int64_t kMaxMapPixels = 2147483647;

// The reason for a map whose header declares more pixels than a caller's
// limit allows: "More pixels than the limit of N.".
std::string PixelLimitReason(int64_t max_pixels);

// Tells how many bytes a regular file still holds after the current
// position of `file`. Returns false for anything else (a pipe, a terminal),
// whose length is not known in advance.
bool RemainingFileBytes(std::FILE* file, uint64_t* remaining);

// A reader of an open file: it refuses a header that declares more than
// `max_pixels` pixels before it allocates them (PixelLimitReason).
using MapStreamReader = bool (*)(std::FILE* file, int64_t max_pixels,
                                 FloatImage* image, std::string* error);

// Opens `path` as `opening` says and reads it with `read_stream` from its
// start, closing it again on every return; a file that cannot be opened
// gives kCannotOpenFile, one that kRegularFile refuses kNotRegularFile.
bool ReadMapAtPath(const std::string& path, InputOpening opening,
                   int64_t max_pixels, MapStreamReader read_stream,
                   FloatImage* image, std::string* error);

// Opens `path` as `opening` says. Returns false with kCannotOpenFile or
// kNotRegularFile in `error` when it is not opened.
bool OpenMapFile(const std::string& path, InputOpening opening,
                 std::FILE** file, std::string* error);

#endif  // IO_FILE_READING_H_
