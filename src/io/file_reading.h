#ifndef IO_FILE_READING_H_
#define IO_FILE_READING_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "io/image_types.h"

// What the map readers share: their common reasons, the size check before
// allocating, the byte order of samples, and opening a path for a reader
// of open files.

constexpr char kCannotOpenFile[] = "File cannot be opened.";
constexpr char kNotRegularFile[] = "Not a regular file.";
constexpr char kInvalidMapSize[] = "Invalid width or height.";

// Tells how many bytes a regular file still holds after the current
// position of `file`. Returns false for anything else (a pipe, a terminal),
// whose length is not known in advance.
bool RemainingFileBytes(std::FILE* file, uint64_t* remaining);

// Reverses the bytes of each float: from the other byte order to the
// host's.
void SwapFloatBytes(std::vector<float>* values);

constexpr bool kHostIsBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

// Opens `path` and reads it with `read_stream` from its start, closing it
// again on every return; a file that cannot be opened gives
// kCannotOpenFile.
bool ReadMapAtPath(const std::string& path,
                   bool (*read_stream)(std::FILE*, FloatImage*, std::string*),
                   FloatImage* image, std::string* error);

#endif  // IO_FILE_READING_H_
