#include "io/pfm_reader.h"

#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "io/byte_order.h"
#include "io/file_reading.h"

namespace {

constexpr char kNoFormatLine[] = "Cannot read start of file content (1).";
constexpr char kNotPf[] = "Format code is not Pf.";
constexpr char kNoSizeLine[] = "Cannot read start of file content (2).";
constexpr char kEndInComments[] = "Cannot read start of file content (3).";
constexpr char kBadSize[] = "Cannot read width and height.";
constexpr char kNoScaleLine[] = "Cannot read start of file content (4).";
constexpr char kBadScale[] = "Cannot read scale.";
constexpr char kShortContent[] = "Cannot read image content.";

// The header is read with fgets into a buffer of this size, so a longer line
// arrives in pieces, each counting as a line of its own.
constexpr int kLineBufferSize = 4096;

// Scans one integer the way "%d" does (white space, an optional sign, at
// least one decimal digit) and advances `*cursor` past it. Unlike sscanf it
// is defined for any number of digits: the magnitude saturates just above the
// 32-bit range, which is enough to refuse it.
bool ScanInteger(const char** cursor, int64_t* value) {
  const char* c = *cursor;
  while (std::isspace(static_cast<unsigned char>(*c))) ++c;
  bool is_negative = false;
  if (*c == '+' || *c == '-') {
    is_negative = *c == '-';
    ++c;
  }
  if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
  int64_t magnitude = 0;
  for (; std::isdigit(static_cast<unsigned char>(*c)); ++c) {
    magnitude =
        std::min<int64_t>(magnitude * 10 + (*c - '0'), int64_t{1} << 32);
  }
  *value = is_negative ? -magnitude : magnitude;
  *cursor = c;
  return true;
}

bool IsValidSize(int64_t width, int64_t height) {
  if (width < 0 || height < 0 || width > kMaxMapPixels ||
      height > kMaxMapPixels) {
    return false;
  }
  return height == 0 || width <= kMaxMapPixels / height;
}

// Parses the scale line like "%f" does in the C locale, whatever locale the
// process has set: in one with a decimal comma, strtof would stop at the
// point of "0.5" and read a big-endian file as little-endian. strtof is used
// because it is defined for every input, also one that overflows a float.
bool ScanScale(const char* line, float* scale) {
  static const locale_t c_locale =
      newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  char* end = nullptr;
  *scale = c_locale ? strtof_l(line, &end, c_locale) : std::strtof(line, &end);
  return end != line;
}

// Reads `count` samples from a stream of unknown length, growing the buffer
// only as data arrives, so a header that declares more than the stream holds
// costs no more memory than the stream itself.
bool ReadSamplesFromStream(std::FILE* file, size_t count,
                           std::vector<float>* pixels) {
  constexpr size_t kFirstChunk = size_t{1} << 20;
  pixels->clear();
  while (pixels->size() < count) {
    const size_t have = pixels->size();
    const size_t step = std::min(count - have, std::max(have, kFirstChunk));
    pixels->resize(have + step);
    if (std::fread(pixels->data() + have, sizeof(float), step, file) != step) {
      return false;
    }
  }
  return true;
}

bool ReadSamples(std::FILE* file, size_t count, std::vector<float>* pixels) {
  uint64_t remaining = 0;
  if (!RemainingFileBytes(file, &remaining)) {
    return ReadSamplesFromStream(file, count, pixels);
  }
  if (remaining / sizeof(float) < count) return false;
  pixels->resize(count);
  return std::fread(pixels->data(), sizeof(float), count, file) == count;
}

// PFM stores the bottom row first; flip so that row 0 is the top row here too.
void FlipRows(int32_t width, int32_t height, std::vector<float>* pixels) {
  // A map 0 wide may still claim 2^31 - 1 rows; there is nothing to swap.
  if (width == 0) return;
  const size_t row_length = static_cast<size_t>(width);
  for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    float* top_row = pixels->data() + row_length * top;
    float* bottom_row = pixels->data() + row_length * bottom;
    std::swap_ranges(top_row, top_row + row_length, bottom_row);
  }
}

}  // namespace

bool ReadPfmStream(std::FILE* file, int64_t max_pixels, FloatImage* image,
                   std::string* error) {
  char line[kLineBufferSize];
  if (!std::fgets(line, sizeof(line), file)) {
    *error = kNoFormatLine;
    return false;
  }
  if (line[0] != 'P' || line[1] != 'f') {
    *error = kNotPf;
    return false;
  }
  if (!std::fgets(line, sizeof(line), file)) {
    *error = kNoSizeLine;
    return false;
  }
  while (line[0] == '#' || line[0] == '\n') {
    if (!std::fgets(line, sizeof(line), file)) {
      *error = kEndInComments;
      return false;
    }
  }
  const char* cursor = line;
  int64_t scanned_width = 0;
  int64_t scanned_height = 0;
  if (!ScanInteger(&cursor, &scanned_width) ||
      !ScanInteger(&cursor, &scanned_height)) {
    *error = kBadSize;
    return false;
  }
  if (!IsValidSize(scanned_width, scanned_height)) {
    *error = kInvalidMapSize;
    return false;
  }
  if (scanned_width * scanned_height > max_pixels) {
    *error = PixelLimitReason(max_pixels);
    return false;
  }
  image->width = static_cast<int32_t>(scanned_width);
  image->height = static_cast<int32_t>(scanned_height);
  if (!std::fgets(line, sizeof(line), file)) {
    *error = kNoScaleLine;
    return false;
  }
  float scale = 0;
  if (!ScanScale(line, &scale)) {
    *error = kBadScale;
    return false;
  }
  const size_t count = static_cast<size_t>(image->width) * image->height;
  if (!ReadSamples(file, count, &image->pixels)) {
    *error = kShortContent;
    return false;
  }
  // A positive scale marks big-endian samples. Once in the host's byte order
  // they are floats on the host.
  if ((scale > 0) != kHostIsBigEndian) SwapFloatBytes(&image->pixels);
  FloatsFromHostBytes(image->pixels.data(), image->pixels.size());
  FlipRows(image->width, image->height, &image->pixels);
  return true;
}

bool ReadPfmImage(const std::string& path, FloatImage* image,
                  std::string* error) {
  return ReadPfmImage(path, kMaxMapPixels, image, error);
}

bool ReadPfmImage(const std::string& path, int64_t max_pixels,
                  FloatImage* image, std::string* error) {
  return ReadMapAtPath(path, max_pixels, ReadPfmStream, image, error);
}
