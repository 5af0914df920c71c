#ifndef IO_DECIMAL_TEXT_H_
#define IO_DECIMAL_TEXT_H_

#include <string_view>

// How the reading of a decimal ended.
enum class DecimalRead {
  kRead,
  kNotANumber,  // the text is not wholly a number
  kTooLarge,    // beyond the type's largest finite value
  kTooSmall,    // not 0, but nearer 0 than the type's smallest value
};

// Reads the whole of `text`, a number as the project writes its own and
// takes them from option lists, weights, run-time files and the module's
// arguments: an optional '-', digits with an optional fraction and an
// optional exponent ("2", ".5", "-1e-3", "1.5E+3"), or inf or nan; the same
// in every locale, with no locale set or changed (std::from_chars). Gives
// the nearest value, as strtod and strtof do, and like them ±infinity for
// kTooLarge and ±0 for kTooSmall. No leading space, '+' or hexadecimal form
// is read: such a text is kNotANumber, and `value` is left as it was.
DecimalRead ReadDecimal(std::string_view text, float* value);
DecimalRead ReadDecimal(std::string_view text, double* value);

#endif  // IO_DECIMAL_TEXT_H_
