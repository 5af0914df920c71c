/*
 * Compares the selection of a few ranks with what a full ascending sort holds at those places.
 * Small tables cover ties, subnormals, infinity and values that agree in their upper 16 bits, and
 * a long pseudo-random list covers the rest. Ranks count from 0 and are passed in ascending order,
 * with repeats allowed.
 */
#include "evaluation/percentile_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Gives the float with exactly these bits. For floats that are not negative, a larger bit pattern
// means a larger value, so the tables can place neighbours on either side of a change in the upper
// 16 bits, such as 0xFFFF and 0x10000.
float FromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

// What a full ascending sort gives at each rank.
std::vector<float> SortedEntries(std::vector<float> values,
                                 const std::vector<size_t>& ranks) {
  std::sort(values.begin(), values.end());
  std::vector<float> entries;
  for (size_t rank : ranks) entries.push_back(values[rank]);
  return entries;
}

std::vector<float> Selected(const std::vector<float>& values,
                            const std::vector<size_t>& ranks) {
  std::vector<float> entries(ranks.size());
  SelectAscendingEntries(values.data(), values.size(), ranks.data(),
                         static_cast<int>(ranks.size()), entries.data());
  return entries;
}

TEST(SelectAscendingEntriesTest, GivesTheEntriesOfASort) {
  const float kInfinity = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::vector<float> values;
    std::vector<size_t> ranks;
  };
  const Case kCases[] = {
      {"one value", {3.5f}, {0, 0, 0, 0}},
      {"two values", {7, 2}, {1, 1, 1, 1}},
      {"all equal", std::vector<float>(50, 0.25f), {25, 45, 47, 49}},
      {"zeros and subnormals",
       {0.0f, FromBits(1), 0.0f, FromBits(0xFFFF), FromBits(0x10000), 0.0f},
       {0, 1, 3, 5}},
      // Values that share their upper 16 bits and differ only below them.
      {"one upper half",
       {FromBits(0x3F80FFFF), FromBits(0x3F800000), FromBits(0x3F80FF00),
        FromBits(0x3F800001), FromBits(0x3F808000)},
       {0, 2, 3, 4}},
      {"infinity and the largest float",
       {kInfinity, std::numeric_limits<float>::max(), 1, kInfinity},
       {0, 1, 2, 3}},
      {"ranks in separate upper halves",
       {100, 1, 10, 1000, 0.5f, 5},
       {0, 2, 4, 5}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SortedEntries(c.values, c.ranks), Selected(c.values, c.ranks));
  }
}

TEST(SelectAscendingEntriesTest, ManyScatteredValues) {
  // Bit patterns spread over every magnitude from subnormal to huge, with
  // repeats.
  std::vector<float> values;
  uint32_t state = 12345;
  for (int i = 0; i < 100000; ++i) {
    // Unsigned arithmetic wraps around by definition, so the list is the same on every run.
    state = state * 1664525u + 1013904223u;
    // 0x7F800000 is the pattern of infinity, so the remainder is a finite float and not negative.
    // A NaN would break the ordering that std::sort needs.
    values.push_back(FromBits((state >> 1) % 0x7F800000u));
    if (i % 7 == 0) values.push_back(values[i / 2]);
  }
  const size_t n = values.size();
  // The list has 100000 values and 14286 repeats, so n = 114286 and the ranks are 57143, 102857,
  // 108571 and 114285.
  const std::vector<size_t> ranks = {n / 2, n * 9 / 10, n * 95 / 100, n - 1};
  EXPECT_EQ(SortedEntries(values, ranks), Selected(values, ranks));
}

}  // namespace
