// The metrics, the images and the example scenes are the same bytes on every
// machine only if every float operation is rounded to float on its own. The
// x87 unit of a 32-bit x86 build keeps 80-bit intermediates instead unless
// the build asks for SSE2 arithmetic, which this test tells apart.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

TEST(FloatArithmeticTest, EveryOperationIsRoundedToItsType) {
  EXPECT_EQ(0, FLT_EVAL_METHOD);
  // Read from memory at run time, so that the compiler folds nothing.
  volatile float ten = 10;
  volatile float nine_tenths = 0.9f;
  volatile float two_to_the_24 = 16777216;
  volatile float one = 1;
  // 10 × 0.9f is 8.99999976..., which rounds to 9 as a float; a percentile
  // index is such a product.
  EXPECT_EQ(9.0f, std::floor(ten * nine_tenths));
  // 2^24 + 1 is no float: it rounds to 2^24 (ties to even).
  EXPECT_EQ(0.0f, (two_to_the_24 + one) - two_to_the_24);
}

}  // namespace
