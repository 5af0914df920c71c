#ifndef IO_FILE_FORMAT_H_
#define IO_FILE_FORMAT_H_

#include <cstdio>
#include <string>

// What the first bytes of a file show it to be, as far as the map readers
// care.
enum class FileFormat {
  kEmpty,
  kGrayPfm,   // starts with "Pf"
  kColorPfm,  // starts with "PF": three channels, such as optical flow
  kPng,
  kNpy,  // NumPy's array format
  kOther,
};

// How many first bytes of a file SniffFileFormat and DescribeFileFormat look
// at: enough for a PNG's colour type and bit depth.
constexpr size_t kFileHeadSize = 32;

// Reads up to kFileHeadSize bytes from the current position of `file`.
std::string ReadFileHead(std::FILE* file);

// Reads up to kFileHeadSize bytes from the start of the file at `path`.
// Returns false when the file cannot be opened or read, or is not a regular
// file (which is not waited on).
bool ReadFileHeadAt(const std::string& path, std::string* head);

FileFormat SniffFileFormat(const std::string& head);

// Names what `head`, the first bytes of a file, shows, with its article, for
// a message: "an empty file", "a JPEG file", "an 8-bit RGB PNG", "a text
// file", "a file of unknown format".
std::string DescribeFileFormat(const std::string& head);

// Names a PNG by its header's bit depth and colour type: "a 16-bit gray
// PNG", "an 8-bit palette PNG"; "a PNG file" for values no PNG may hold.
std::string DescribePng(int bit_depth, int color_type);

#endif  // IO_FILE_FORMAT_H_
