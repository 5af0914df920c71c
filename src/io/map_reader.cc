/*
 * Reads a disparity map by looking at the first bytes of a regular file and handing the stream to
 * the matching reader. ReadMapFile opens and closes the file, and in between ReadOpenMap sniffs,
 * rewinds and dispatches. The format starts as kUnknown and changes only when the first bytes name
 * a PFM, PNG or NumPy file, so it also tells a caller what was found when the reader then fails.
 */
#include "io/map_reader.h"

#include <cstdio>

#include "io/file_format.h"
#include "io/file_reading.h"
#include "io/npy_reader.h"
#include "io/pfm_reader.h"
#include "io/png_disparity_reader.h"

namespace {

constexpr char kEmpty[] = "The file is empty.";
constexpr char kColorPfm[] =
    "Found a 3-channel PFM file (PF), such as optical flow; a one-channel Pf "
    "map is needed.";
// Continues the sentence that starts with "Found " and the description of the content, hence the
// leading semicolon.
constexpr char kFormats[] =
    "; a map is read from a one-channel PFM file (Pf), a 16-bit gray PNG or "
    "a NumPy .npy file.";

// The file is read again from its start by the reader its first bytes
// choose.
bool ReadOpenMap(std::FILE* file, int64_t max_pixels, FloatImage* image,
                 MapFileFormat* format, std::string* error) {
  uint64_t remaining = 0;
  // Called for its result, which tells whether the file is regular; the later rewind needs a file
  // that can seek.
  if (!RemainingFileBytes(file, &remaining)) {
    *error = kNotRegularFile;
    return false;
  }
  const std::string head = ReadFileHead(file);
  const FileFormat sniffed = SniffFileFormat(head);
  if (std::fseek(file, 0, SEEK_SET) != 0) {
    *error = kCannotOpenFile;
    return false;
  }
  switch (sniffed) {
    case FileFormat::kGrayPfm:
      *format = MapFileFormat::kPfm;
      return ReadPfmStream(file, max_pixels, image, error);
    // The format is still reported as PFM, although such a file is refused.
    case FileFormat::kColorPfm:
      *format = MapFileFormat::kPfm;
      *error = kColorPfm;
      return false;
    case FileFormat::kPng:
      *format = MapFileFormat::kPng;
      return ReadPngDisparityStream(file, max_pixels, image, error);
    case FileFormat::kNpy:
      *format = MapFileFormat::kNpy;
      return ReadNpyStream(file, max_pixels, image, error);
    case FileFormat::kEmpty:
      *error = kEmpty;
      return false;
    // The reason for other content is built below from the same first bytes.
    case FileFormat::kOther:
      break;
  }
  *error = "Found " + DescribeFileFormat(head) + kFormats;
  return false;
}

}  // namespace

const char* MapFileFormatName(MapFileFormat format) {
  switch (format) {
    case MapFileFormat::kPfm:
      return "PFM";
    case MapFileFormat::kPng:
      return "PNG";
    case MapFileFormat::kNpy:
      return "NumPy";
    case MapFileFormat::kUnknown:
      break;
  }
  return "";
}

bool ReadMapFile(const std::string& path, FloatImage* image,
                 MapFileFormat* format, std::string* error) {
  // kMaxMapPixels is the most a map may have at all, so this overload sets no tighter limit.
  return ReadMapFile(path, kMaxMapPixels, image, format, error);
}

bool ReadMapFile(const std::string& path, int64_t max_pixels, FloatImage* image,
                 MapFileFormat* format, std::string* error) {
  *format = MapFileFormat::kUnknown;
  std::FILE* file = nullptr;
  if (!OpenMapFile(path, InputOpening::kRegularFile, &file, error)) {
    return false;
  }
  const bool is_read = ReadOpenMap(file, max_pixels, image, format, error);
  std::fclose(file);
  return is_read;
}
