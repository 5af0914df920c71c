/*
 * Checks the printed report of a result, one "key: value" line per metric, against its exact text.
 */
#include "evaluation/result_report.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace {

TEST(PrintEvaluationResultTest, WritesElevenLinesInTheDefaultFormat) {
  EvaluationResult result;
  result.coverage = 1.0;
  result.bad_0_5 = 0.5;
  result.bad_1_0 = 2.0 / 3.0;
  result.bad_2_0 = 0.0;
  result.bad_4_0 = 1e-5;
  // Streams write six significant digits by default, so this becomes 12.3457. They change to
  // exponents from 1e+06 upwards and below 0.0001, which is why a50 and bad_4_0 get one.
  result.avgerr = 12.345678;
  result.rms = std::numeric_limits<double>::infinity();
  result.a50 = 1234567.0;
  result.a90 = 123456.0;
  result.a95 = 0.0001;
  result.a99 = 100.0;
  std::ostringstream out;
  PrintEvaluationResult(result, out);
  EXPECT_EQ(
      "coverage: 1\n"
      "bad_0_5: 0.5\n"
      "bad_1_0: 0.666667\n"
      "bad_2_0: 0\n"
      "bad_4_0: 1e-05\n"
      "avgerr: 12.3457\n"
      "rms: inf\n"
      "a50: 1.23457e+06\n"
      "a90: 123456\n"
      "a95: 0.0001\n"
      "a99: 100\n",
      out.str());
}

}  // namespace
