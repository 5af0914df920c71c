#include "evaluation/error_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

float FromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

struct Answers {
  std::vector<float> entries;
  std::vector<uint64_t> counts_above;
};

// What a full ascending sort and a direct count give.
Answers Expected(std::vector<float> values, const std::vector<size_t>& ranks,
                 const std::vector<float>& thresholds) {
  Answers answers;
  std::sort(values.begin(), values.end());
  for (size_t rank : ranks) answers.entries.push_back(values[rank]);
  for (float threshold : thresholds) {
    answers.counts_above.push_back(
        std::count_if(values.begin(), values.end(),
                      [threshold](float v) { return v > threshold; }));
  }
  return answers;
}

Answers Counted(const std::vector<float>& values,
                const std::vector<size_t>& ranks,
                const std::vector<float>& thresholds) {
  ErrorOrder order;
  for (float value : values) ++order.upper_counts[BitPattern(value) >> 16];
  order.value_count = values.size();
  PrepareLowerCounts(ranks.data(), static_cast<int>(ranks.size()),
                     thresholds.data(), static_cast<int>(thresholds.size()),
                     &order);
  // The inner order takes the first half of the values, but answers only
  // for the outer one are checked here; the evaluation tests check both.
  ErrorOrder inner;
  const size_t inner_count = values.size() / 2;
  for (size_t i = 0; i < inner_count; ++i) {
    ++inner.upper_counts[BitPattern(values[i]) >> 16];
  }
  inner.value_count = inner_count;
  if (inner_count > 0) {
    const size_t first = 0;
    PrepareLowerCounts(&first, 1, thresholds.data(),
                       static_cast<int>(thresholds.size()), &inner);
  }
  CountLowerHalves(values.data(), inner_count, values.size(), &inner, &order);
  Answers answers;
  for (size_t rank : ranks) answers.entries.push_back(EntryAtRank(order, rank));
  for (float threshold : thresholds) {
    answers.counts_above.push_back(CountAbove(order, threshold));
  }
  return answers;
}

void ExpectSameAnswers(const std::vector<float>& values,
                       const std::vector<size_t>& ranks,
                       const std::vector<float>& thresholds) {
  const Answers expected = Expected(values, ranks, thresholds);
  const Answers counted = Counted(values, ranks, thresholds);
  EXPECT_EQ(expected.entries, counted.entries);
  EXPECT_EQ(expected.counts_above, counted.counts_above);
}

const std::vector<float> kThresholds = {0.5f, 1.0f, 2.0f, 4.0f};

TEST(ErrorOrderTest, AgreesWithASortAndACount) {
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
      {"exactly the thresholds", {0.5f, 1, 2, 4, 4, 0.5f}, {0, 2, 4, 5}},
      {"just around the thresholds",
       {FromBits(0x3EFFFFFF), FromBits(0x3F000001), FromBits(0x3F7FFFFF),
        FromBits(0x3F800001), FromBits(0x407FFFFF), FromBits(0x40800001)},
       {0, 1, 3, 5}},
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
    ExpectSameAnswers(c.values, c.ranks, kThresholds);
  }
}

TEST(ErrorOrderTest, ManyScatteredValues) {
  // Bit patterns spread over every magnitude from subnormal to huge, with
  // repeats.
  std::vector<float> values;
  uint32_t state = 12345;
  for (int i = 0; i < 100000; ++i) {
    state = state * 1664525u + 1013904223u;
    values.push_back(FromBits((state >> 1) % 0x7F800000u));
    if (i % 7 == 0) values.push_back(values[i / 2]);
  }
  const size_t n = values.size();
  ExpectSameAnswers(values, {n / 2, n * 9 / 10, n * 95 / 100, n - 1},
                    kThresholds);
}

TEST(ErrorOrderTest, GroupsListedOrCountedAgree) {
  // A group of up to kMaxListed values lists its lower halves, a larger one
  // counts them in bins: both sides of the bound, with the ranks and the
  // thresholds 1 and 2 inside the crowded group of 1.0 to 1.0078.
  for (const uint32_t size :
       {ErrorOrder::kMaxListed, ErrorOrder::kMaxListed + 1}) {
    SCOPED_TRACE(size);
    std::vector<float> values;
    for (uint32_t i = 0; i < size; ++i) {
      values.push_back(FromBits(0x3F800000u | ((i * 7919u) & 0xFFFFu)));
    }
    for (float extra : {0.25f, 3.0f, 2.0f, 100.0f}) values.push_back(extra);
    const size_t n = values.size();
    ExpectSameAnswers(values, {0, 1, n / 2, n - 3, n - 1},
                      {1.0f, FromBits(0x3F800800u), 2.0f, 4.0f});
  }
}

TEST(ErrorOrderTest, AppendLowerHalvesGivesEachValueOfAGroupOnce) {
  // A group asked for by its upper half (2.0 to 2.0156), listed or counted
  // in bins: the lower half of each of its values, after what the list
  // held; the values of other groups give none.
  const uint32_t kHalf = 0x4000;
  for (const uint32_t size :
       {ErrorOrder::kMaxListed, ErrorOrder::kMaxListed + 1}) {
    SCOPED_TRACE(size);
    std::vector<float> values;
    std::vector<uint16_t> expected = {7};
    for (uint32_t i = 0; i < size; ++i) {
      const uint16_t low = static_cast<uint16_t>((i * 7919u) % 1000u);
      values.push_back(FromBits((kHalf << 16) | low));
      expected.push_back(low);
    }
    for (float extra : {0.25f, 1.0f, 3.0f}) values.push_back(extra);
    ErrorOrder order;
    for (float value : values) ++order.upper_counts[BitPattern(value) >> 16];
    order.value_count = values.size();
    const size_t rank = 0;
    PrepareLowerCounts(&rank, 1, kThresholds.data(), 4, &order, &kHalf, 1);
    ErrorOrder no_inner;
    CountLowerHalves(values.data(), 0, values.size(), &no_inner, &order);
    std::vector<uint16_t> lows = {7};
    AppendLowerHalves(order, kHalf, &lows);
    ASSERT_EQ(expected.size(), lows.size());
    EXPECT_EQ(7, lows[0]);
    std::sort(expected.begin() + 1, expected.end());
    std::sort(lows.begin() + 1, lows.end());
    EXPECT_TRUE(expected == lows);
  }
  std::vector<uint16_t> lows = {7};
  AppendLowerHalves(ErrorOrder(), kHalf, &lows);
  EXPECT_EQ(std::vector<uint16_t>{7}, lows);
}

TEST(ErrorOrderTest, MarkedValuesCountAsTheirMagnitudeInTheOuterOrderOnly) {
  // Marked values (sign bit set, -0 among them) interleave with the others
  // and the list arrives in two parts; the outer order must answer as a
  // sort of all magnitudes, the inner one as a sort of the unmarked values.
  const std::vector<float> marked = {0.25f, -3.0f,  1.0f, -0.0f, 4.0f,  -4.0f,
                                     0.5f,  -0.75f, 2.0f, 8.0f,  -1e-3f};
  std::vector<float> magnitudes;
  std::vector<float> unmarked;
  ErrorOrder inner;
  ErrorOrder outer;
  for (float value : marked) {
    const float magnitude = std::fabs(value);
    magnitudes.push_back(magnitude);
    ++outer.upper_counts[BitPattern(magnitude) >> 16];
    if (std::signbit(value)) continue;
    unmarked.push_back(value);
    ++inner.upper_counts[BitPattern(value) >> 16];
  }
  inner.value_count = unmarked.size();
  outer.value_count = magnitudes.size();
  const std::vector<size_t> inner_ranks = {0, 2, 3, 5};
  const std::vector<size_t> outer_ranks = {0, 5, 9, 10};
  PrepareLowerCounts(inner_ranks.data(), 4, kThresholds.data(), 4, &inner);
  PrepareLowerCounts(outer_ranks.data(), 4, kThresholds.data(), 4, &outer);
  CountMarkedLowerHalves(marked.data(), 4, &inner, &outer);
  CountMarkedLowerHalves(marked.data() + 4, marked.size() - 4, &inner, &outer);
  for (const bool is_inner : {true, false}) {
    SCOPED_TRACE(is_inner ? "inner" : "outer");
    const ErrorOrder& order = is_inner ? inner : outer;
    const std::vector<size_t>& ranks = is_inner ? inner_ranks : outer_ranks;
    const Answers expected =
        Expected(is_inner ? unmarked : magnitudes, ranks, kThresholds);
    Answers counted;
    for (size_t rank : ranks) {
      counted.entries.push_back(EntryAtRank(order, rank));
    }
    for (float threshold : kThresholds) {
      counted.counts_above.push_back(CountAbove(order, threshold));
    }
    EXPECT_EQ(expected.entries, counted.entries);
    EXPECT_EQ(expected.counts_above, counted.counts_above);
  }
}

}  // namespace
