/*
 * Pins the printed text of the two result blocks, character by character, for values chosen to
 * reach the different forms a stream gives a double.
 */
#include "scene/result_block.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace {

// A default stream keeps six significant digits and drops trailing zeros. It turns to an exponent
// below 0.0001 or when the number needs more than six digits before the point: 123456 stays as it
// is, while 1234567 becomes 1.23457e+06.
TEST(PrintResultBlocksTest, WritesBothBlocksInTheDefaultFormat) {
  // In key order: coverage, bad_0_5 .. bad_4_0, avgerr, rms, a50 .. a99.
  const MetricValues non_occluded = {1.0,
                                     0.5,
                                     2.0 / 3.0,
                                     0.0,
                                     1e-5,
                                     12.345678,
                                     std::numeric_limits<double>::infinity(),
                                     1234567.0,
                                     123456.0,
                                     0.0001,
                                     100.0};
  const MetricValues all = {0.25, 1, 1, 1, 1, 0.1, 0.2, 3, 4, 5, 6};
  std::ostringstream out;
  PrintResultBlocks(non_occluded, all, out);
  // A blank line follows each block, the last one included.
  EXPECT_EQ(
      "Non-occluded:\n"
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
      "a99: 100\n"
      "\n"
      "All:\n"
      "coverage: 0.25\n"
      "bad_0_5: 1\n"
      "bad_1_0: 1\n"
      "bad_2_0: 1\n"
      "bad_4_0: 1\n"
      "avgerr: 0.1\n"
      "rms: 0.2\n"
      "a50: 3\n"
      "a90: 4\n"
      "a95: 5\n"
      "a99: 6\n"
      "\n",
      out.str());
}

}  // namespace
