#include "batch/number_text.h"

#include <charconv>

std::string ShortestText(double value) {
  // Enough for the longest shortest form, "-2.2250738585072014e-308".
  char text[64];
  const std::to_chars_result result =
      std::to_chars(text, text + sizeof(text), value);
  return std::string(text, result.ptr);
}
