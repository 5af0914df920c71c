#include "io/runtime_file.h"

#include <locale.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

// strtod in the C locale, whatever locale the process has set: in one with
// a decimal comma it would stop at the point of "0.5". glibc's strtod
// rounds to the nearest double however many digits there are.
double ParseDecimal(const char* text) {
  static const locale_t c_locale =
      newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  return c_locale ? strtod_l(text, nullptr, c_locale)
                  : std::strtod(text, nullptr);
}

// Reads the whole of an open regular file into `text`, which holds
// kMaxRuntimeFileBytes + 1 bytes, and nul-terminates it after the number.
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
  text[end] = '\0';
  const double value = ParseDecimal(text + begin);
  if (!std::isfinite(value)) {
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
