/*
 * Checks how the text of a scene's weight becomes a double. ParseWeight takes unsigned decimals,
 * with or without an exponent and with spaces around them, and otherwise gives one of three
 * reasons: not a plain number, too small or too large. A weight that would round to 0 is refused,
 * while a written 0 is accepted whatever its exponent.
 */
#include "batch/scene_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ParseWeightTest, TakesPlainDecimalsOnly) {
  const struct {
    const char* text;
    double weight;
  } kAccepted[] = {
      {"0", 0},
      {"00", 0},
      {"0e999999", 0},
      {"2", 2},
      {" 2.5  ", 2.5},
      {"5.", 5},
      {".5", 0.5},
      {"1e3", 1000},
      {"5E-2", 0.05},
      {"1e+2", 100},
      // Below the normal doubles, but not 0.
      {"1e-310", 1e-310},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
  };
  for (const auto& c : kAccepted) {
    SCOPED_TRACE(c.text);
    // No accepted text gives -1, so the rows that expect 0 also show that the weight was written.
    double weight = -1;
    std::string reason;
    EXPECT_TRUE(ParseWeight(c.text, &weight, &reason)) << reason;
    EXPECT_EQ(c.weight, weight);
  }
  const char kNotPlain[] =
      "is not a plain decimal number such as 2, 0.5 or 1e-3";
  const struct {
    std::string text;
    const char* reason;
  } kRefused[] = {
      {"0x10", kNotPlain},
      {"-1", kNotPlain},
      {"+1", kNotPlain},
      {"-0", kNotPlain},
      {"inf", kNotPlain},
      {"nan", kNotPlain},
      {"", kNotPlain},
      {"   ", kNotPlain},
      {".", kNotPlain},
      {"1e", kNotPlain},
      {"e5", kNotPlain},
      {"1.2.3", kNotPlain},
      {"1,5", kNotPlain},
      {"1 2", kNotPlain},
      {"\t1", kNotPlain},
      {"1e-400", "is too small to be told from 0"},
      {"0.0000000000000000000000001e-300", "is too small to be told from 0"},
      {"1e400", "is too large"},
      {"1" + std::string(400, '0'), "is too large"},
      {"1e99999999999999999999", "is too large"},
  };
  for (const auto& c : kRefused) {
    SCOPED_TRACE("'" + c.text + "'");
    double weight = 7;
    std::string reason;
    EXPECT_FALSE(ParseWeight(c.text, &weight, &reason));
    EXPECT_EQ(c.reason, reason);
    // A refused text leaves the caller's weight unchanged.
    EXPECT_EQ(7, weight);
  }
}

}  // namespace
