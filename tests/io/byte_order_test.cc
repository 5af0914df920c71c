#include "io/byte_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

uint32_t BitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

TEST(HostByteOrderTest, IsTheMachinesUnlessFlipped) {
  // Asked of the memory itself, so a wrong or missing compiler macro shows.
  const uint32_t one = 1;
  unsigned char first_byte;
  std::memcpy(&first_byte, &one, 1);
  const bool is_machine_big_endian = first_byte == 0;
  EXPECT_EQ(is_machine_big_endian != kIsHostByteOrderFlipped, kHostIsBigEndian);
}

#if DISPARITY_EVAL_FLIP_HOST_BYTE_ORDER
// Only in the build with the flipped constant; scripts/test-cross requires
// that it runs, so that the flipped build cannot silently be a plain one.
TEST(HostByteOrderTest, FlippedInThisBuild) {
  EXPECT_TRUE(kIsHostByteOrderFlipped);
}
#endif

TEST(HostBytesTest, HoldTheFloatInTheHostsOrder) {
  struct Case {
    const char* name;
    float value;
    unsigned char big_endian_bytes[4];
  };
  // Four different bytes in the first case, so that a swap of the two
  // halves or of the middle bytes is told from a reversal.
  const Case kCases[] = {
      {"pi", 3.14159274f, {0x40, 0x49, 0x0F, 0xDB}},
      {"-2.5", -2.5f, {0xC0, 0x20, 0x00, 0x00}},
      {"smallest subnormal", 1e-45f, {0x00, 0x00, 0x00, 0x01}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    unsigned char host_bytes[4];
    for (int i = 0; i < 4; ++i) {
      host_bytes[i] = c.big_endian_bytes[kHostIsBigEndian ? i : 3 - i];
    }
    float sample;
    std::memcpy(&sample, host_bytes, sizeof(sample));
    FloatsFromHostBytes(&sample, 1);
    EXPECT_EQ(BitsOf(c.value), BitsOf(sample));
    unsigned char stored[4];
    FloatToFileBytes(c.value, kHostIsBigEndian, stored);
    EXPECT_EQ(0, std::memcmp(host_bytes, stored, 4));
    FloatToFileBytes(c.value, true, stored);
    EXPECT_EQ(0, std::memcmp(c.big_endian_bytes, stored, 4));
    FloatToFileBytes(c.value, false, stored);
    const unsigned char* big = c.big_endian_bytes;
    const unsigned char little[4] = {big[3], big[2], big[1], big[0]};
    EXPECT_EQ(0, std::memcmp(little, stored, 4));
  }
}

// Seven samples: one group of four takes the vector path, three the
// sample-by-sample rest.
TEST(ReverseSampleBytesTest, ReversesEachSampleInBothPaths) {
  float samples[7];
  uint32_t expected[7];
  for (uint32_t i = 0; i < 7; ++i) {
    const uint32_t bits = 0x01020304u + 0x10101010u * i;
    std::memcpy(&samples[i], &bits, sizeof(bits));
    expected[i] = __builtin_bswap32(bits);
  }
  ReverseSampleBytes(samples, 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(expected[i], BitsOf(samples[i])) << "sample " << i;
  }
}

}  // namespace
