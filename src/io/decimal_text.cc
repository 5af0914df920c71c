/*
 * Converts text to float or double with std::from_chars and sorts the outcome into the four
 * DecimalRead results. Both overloads share one template, which calls the magnitude scan only when
 * from_chars reports a value out of range.
 */
#include "io/decimal_text.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

// Where the first significant digit of a decimal stands, as a power of ten,
// saturated far beyond the range of any float: tells an overflow from an
// underflow, which from_chars reports alike.
long DecimalMagnitude(std::string_view number) {
  // The value lies below 10^magnitude and at or above a tenth of that: "12.5" gives 2, "0.001"
  // gives -2.
  long magnitude = 0;
  bool is_fraction = false;
  bool has_digit = false;
  size_t i = number.empty() || number[0] != '-' ? 0 : 1;
  for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
    if (number[i] == '.') {
      is_fraction = true;
    } else if (number[i] != '0' || has_digit) {
      has_digit = true;
      if (!is_fraction) ++magnitude;
    } else if (is_fraction) {
      --magnitude;
    }
  }
  long exponent = 0;
  if (i < number.size()) {
    const bool is_negative = i + 1 < number.size() && number[i + 1] == '-';
    for (size_t k = i + 1; k < number.size(); ++k) {
      if (number[k] >= '0' && number[k] <= '9') {
        // The cap keeps a long run of exponent digits from overflowing.
        exponent = std::min(exponent * 10 + (number[k] - '0'), 100000L);
      }
    }
    if (is_negative) exponent = -exponent;
  }
  return magnitude + exponent;
}

template <typename Number>
DecimalRead Read(std::string_view text, Number* value) {
  const char* end = text.data() + text.size();
  Number number = 0;
  const std::from_chars_result result =
      std::from_chars(text.data(), end, number);
  // Trailing characters leave `ptr` short of `end`. Empty text fails through `ec`, so `text[0]`
  // below exists.
  if (result.ptr != end || (result.ec != std::errc() &&
                            result.ec != std::errc::result_out_of_range)) {
    return DecimalRead::kNotANumber;
  }
  if (result.ec == std::errc()) {
    *value = number;
    return DecimalRead::kRead;
  }
  const Number sign = text[0] == '-' ? -1 : 1;
  // "1e400" gives 1 + 400 = 401, too large; "1e-400" gives -399, too small.
  if (DecimalMagnitude(text) > 0) {
    *value = sign * std::numeric_limits<Number>::infinity();
    return DecimalRead::kTooLarge;
  }
  *value = sign * Number{0};
  return DecimalRead::kTooSmall;
}

}  // namespace

DecimalRead ReadDecimal(std::string_view text, float* value) {
  return Read(text, value);
}

DecimalRead ReadDecimal(std::string_view text, double* value) {
  return Read(text, value);
}
