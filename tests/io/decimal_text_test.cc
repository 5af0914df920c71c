#include "io/decimal_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Each case gives the float and the double read, compared by their bits so
// that -0 is told from 0; a kNotANumber case leaves the value as it was (7).
TEST(ReadDecimalTest, ReadsWhatStrtodReadsOfTheProjectsDecimals) {
  struct Case {
    std::string text;
    DecimalRead float_read;
    float float_value;
    DecimalRead double_read;
    double double_value;
  };
  const DecimalRead kRead = DecimalRead::kRead;
  const DecimalRead kNotANumber = DecimalRead::kNotANumber;
  const DecimalRead kTooLarge = DecimalRead::kTooLarge;
  const DecimalRead kTooSmall = DecimalRead::kTooSmall;
  const Case kCases[] = {
      {"0.5", kRead, 0.5f, kRead, 0.5},
      {".5", kRead, 0.5f, kRead, 0.5},
      {"5.", kRead, 5, kRead, 5},
      {"-2", kRead, -2, kRead, -2},
      {"1.5E+3", kRead, 1500, kRead, 1500},
      // Half-way between two floats after the double rounding of the
      // double: the float comes from the text itself.
      {"1.0000000596046448", kRead, 1.00000012f, kRead, 1.0000000596046448},
      {"1e-45", kRead, 1e-45f, kRead, 1e-45},  // the smallest float
      {"1e40", kTooLarge, kInfinity, kRead, 1e40},
      {"-1e40", kTooLarge, -kInfinity, kRead, -1e40},
      {"1e-50", kTooSmall, 0.0f, kRead, 1e-50},
      {"-1e-50", kTooSmall, -0.0f, kRead, -1e-50},
      {"1e400", kTooLarge, kInfinity, kTooLarge, kInfinity},
      {"0.0001e-400", kTooSmall, 0.0f, kTooSmall, 0.0},
      {std::string(400, '9'), kTooLarge, kInfinity, kTooLarge, kInfinity},
      {"0." + std::string(400, '0') + "1", kTooSmall, 0.0f, kTooSmall, 0.0},
      {"10" + std::string(400, '0') + "e-401", kRead, 1, kRead, 1},
      {"", kNotANumber, 7, kNotANumber, 7},
      {" 1", kNotANumber, 7, kNotANumber, 7},
      {"+1", kNotANumber, 7, kNotANumber, 7},
      {"1 ", kNotANumber, 7, kNotANumber, 7},
      {"0x1p-1", kNotANumber, 7, kNotANumber, 7},
      {"0,5", kNotANumber, 7, kNotANumber, 7},
      {"1e", kNotANumber, 7, kNotANumber, 7},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    float float_value = 7;
    EXPECT_EQ(c.float_read, ReadDecimal(c.text, &float_value));
    EXPECT_EQ(0, std::memcmp(&c.float_value, &float_value, sizeof(float)))
        << float_value;
    double double_value = 7;
    EXPECT_EQ(c.double_read, ReadDecimal(c.text, &double_value));
    EXPECT_EQ(0, std::memcmp(&c.double_value, &double_value, sizeof(double)))
        << double_value;
  }
}

}  // namespace
