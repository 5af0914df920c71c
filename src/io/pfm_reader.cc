#include "io/pfm_reader.h"

#include <locale.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
bool ReadSamplesFromStream(std::FILE* file, size_t count, FloatPixels* pixels) {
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

// Swaps two rows, reversing each sample's bytes when `must_reverse` is set.
void SwapRows(float* first, float* second, size_t width, bool must_reverse) {
  if (!must_reverse) {
    std::swap_ranges(first, first + width, second);
    return;
  }
  for (size_t x = 0; x < width; ++x) {
    const uint32_t from_first = ReversedBytes(first[x]);
    const uint32_t from_second = ReversedBytes(second[x]);
    std::memcpy(first + x, &from_second, sizeof(from_second));
    std::memcpy(second + x, &from_first, sizeof(from_first));
  }
}

// PFM stores the bottom row first. Reverses the order of `rows` rows of
// `width` samples, and the bytes of each sample when `must_reverse` is set,
// in one pass, so that row 0 is the top row here too.
void FlipRows(float* samples, size_t width, size_t rows, bool must_reverse) {
  if (width == 0 || rows == 0) return;
  size_t top = 0;
  size_t bottom = rows - 1;
  for (; top < bottom; ++top, --bottom) {
    SwapRows(samples + width * top, samples + width * bottom, width,
             must_reverse);
  }
  if (top == bottom && must_reverse) {
    ReverseSampleBytes(samples + width * top, width);
  }
}

// Reads exactly the bytes of `rows` at `offset`, one buffer after the
// other, retrying after a signal; the buffers are used up as they are
// filled. A file cut short while it is read is a failure, not a fault, as a
// mapping of it would be.
bool ReadRowsAt(int descriptor, uint64_t offset, iovec* rows, int count) {
  int first = 0;
  while (first < count) {
    const ssize_t got = preadv(descriptor, rows + first, count - first,
                               static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    offset += static_cast<uint64_t>(got);
    size_t left = static_cast<size_t>(got);
    while (first < count && left >= rows[first].iov_len) {
      left -= rows[first++].iov_len;
    }
    if (left > 0) {
      rows[first].iov_base = static_cast<char*>(rows[first].iov_base) + left;
      rows[first].iov_len -= left;
    }
  }
  return true;
}

// The file's rows are read in blocks of about this many bytes (and at most
// kMaxBlockRows rows), each row straight into its place, so that the bytes
// of a block are still in the cache when they are swapped.
constexpr size_t kBlockBytes = size_t{256} << 10;
constexpr size_t kMaxBlockRows = 256;

// Reads the samples of a regular file, starting at byte `offset`, straight
// into `pixels`, top row first and in the host's byte order. The file holds
// the bottom row first, so a block of its rows fills a block of the image
// from its last row up, one read of many buffers.
bool ReadFileSamples(int descriptor, uint64_t offset, int32_t width,
                     int32_t height, bool must_reverse, FloatPixels* pixels) {
  const size_t row_length = static_cast<size_t>(width);
  const size_t rows = static_cast<size_t>(height);
  pixels->resize(row_length * rows);
  if (pixels->empty()) return true;
  const size_t row_bytes = row_length * sizeof(float);
  const size_t block_rows =
      std::clamp<size_t>(kBlockBytes / row_bytes, 1, kMaxBlockRows);
  iovec places[kMaxBlockRows];
  for (size_t first = 0; first < rows; first += block_rows) {
    const size_t count = std::min(block_rows, rows - first);
    for (size_t k = 0; k < count; ++k) {
      places[k].iov_base = pixels->data() + row_length * (rows - 1 - first - k);
      places[k].iov_len = row_bytes;
    }
    if (!ReadRowsAt(descriptor, offset + row_bytes * first, places,
                    static_cast<int>(count))) {
      return false;
    }
    if (must_reverse) {
      ReverseSampleBytes(pixels->data() + row_length * (rows - first - count),
                         row_length * count);
    }
  }
  return true;
}

// Fills `pixels` with the samples that follow the header, top row first and
// in the host's byte order.
bool ReadSamples(std::FILE* file, int32_t width, int32_t height,
                 bool must_reverse, FloatPixels* pixels) {
  const size_t count = static_cast<size_t>(width) * height;
  uint64_t remaining = 0;
  if (!RemainingFileBytes(file, &remaining)) {
    if (!ReadSamplesFromStream(file, count, pixels)) return false;
    FlipRows(pixels->data(), static_cast<size_t>(width),
             width == 0 ? 0 : static_cast<size_t>(height), must_reverse);
    return true;
  }
  if (remaining / sizeof(float) < count) return false;
  // The header went through the stream's buffer; the samples start where
  // the stream's position says, whatever it has read ahead.
  const long position = std::ftell(file);
  if (position < 0) return false;
  return ReadFileSamples(fileno(file), static_cast<uint64_t>(position), width,
                         height, must_reverse, pixels);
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
  // A positive scale marks big-endian samples.
  if (!ReadSamples(file, image->width, image->height,
                   MustReverseSampleBytes(scale > 0), &image->pixels)) {
    *error = kShortContent;
    return false;
  }
  return true;
}

bool ReadPfmImage(const std::string& path, FloatImage* image,
                  std::string* error) {
  return ReadPfmImage(path, kMaxMapPixels, image, error);
}

bool ReadPfmImage(const std::string& path, int64_t max_pixels,
                  FloatImage* image, std::string* error) {
  return ReadMapAtPath(path, InputOpening::kAnyFile, max_pixels, ReadPfmStream,
                       image, error);
}
