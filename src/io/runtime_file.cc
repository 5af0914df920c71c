#include "io/runtime_file.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "io/decimal_text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Finds the number in `text[0, size)`: `*begin` and `*end` bound it. Returns
// false unless the text is blanks, a plain decimal, blanks and at most one
// final line break.
bool FindPlainNumber(const char* text, size_t size, size_t* begin,
                     size_t* end) {
  size_t last = size;
  if (last > 0 && text[last - 1] == '\n') --last;
  if (last > 0 && text[last - 1] == '\r' && last < size) --last;
  size_t first = 0;
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  size_t digits = 0;
  size_t points = 0;
  for (size_t i = first; i < last; ++i) {
    if (IsDigit(text[i])) {
      ++digits;
    } else if (text[i] == '.') {
      ++points;
    } else {
      return false;
    }
  }
  if (digits == 0 || points > 1) return false;
  *begin = first;
  *end = last;
  return true;
}

// Reads the whole of an open regular file into `text`, which holds
// kMaxRuntimeFileBytes + 1 bytes.
bool ReadOpenRuntime(std::FILE* file, char* text, double* seconds,
                     std::string* error) {
  uint64_t remaining = 0;
  if (!RemainingFileBytes(file, &remaining)) {
    *error = kNotRegularFile;
    return false;
  }
  // One byte more than allowed tells a longer file, even one that grew
  // since its size was asked.
  const size_t size = std::fread(text, 1, kMaxRuntimeFileBytes + 1, file);
  if (std::ferror(file)) {
    *error = kRuntimeCannotRead;
    return false;
  }
  if (size > kMaxRuntimeFileBytes) {
    *error = kRuntimeTooLong;
    return false;
  }
  size_t begin = 0;
  size_t end = 0;
  if (!FindPlainNumber(text, size, &begin, &end)) {
    *error = kRuntimeNotPlainNumber;
    return false;
  }
  // The nearest double however many digits there are, in any locale.
  double value = 0;
  const DecimalRead read =
      ReadDecimal(std::string_view(text + begin, end - begin), &value);
  if (read == DecimalRead::kNotANumber) {
    *error = kRuntimeNotPlainNumber;
    return false;
  }
  if (read == DecimalRead::kTooLarge) {
    *error = kRuntimeTooLarge;
    return false;
  }
  *seconds = value;
  return true;
}

}  // namespace

bool ReadRuntimeFile(const std::string& path, double* seconds,
                     std::string* error) {
  std::FILE* file = nullptr;
  if (!OpenMapFile(path, InputOpening::kRegularFile, &file, error)) {
    return false;
  }
  char text[kMaxRuntimeFileBytes + 1];
  const bool is_read = ReadOpenRuntime(file, text, seconds, error);
  std::fclose(file);
  return is_read;
}
