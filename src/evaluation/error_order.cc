#include "evaluation/error_order.h"

#include <cstring>

namespace {

constexpr uint32_t kLowerMask = 0xFFFF;
constexpr uint32_t kSignBit = 0x80000000;

// The group of equal upper halves in which the entry at `rank` lies, and the
// number of values in the groups below it.
void FindUpperHalf(const std::vector<uint32_t>& counts, size_t rank,
                   uint32_t* half, size_t* below) {
  size_t counted = 0;
  uint32_t h = 0;
  while (counted + counts[h] <= rank) counted += counts[h++];
  *half = h;
  *below = counted;
}

void AddGroup(uint32_t half, ErrorOrder* order) {
  if (order->group_of[half] >= 0) return;
  order->group_of[half] = static_cast<int8_t>(order->group_count);
  order->groups[order->group_count++] = half;
}

const uint32_t* LowerCountsOf(const ErrorOrder& order, uint32_t half) {
  return order.lower_counts.data() +
         ErrorOrder::kHalves * static_cast<size_t>(order.group_of[half]);
}

}  // namespace

void PrepareLowerCounts(const size_t* ranks, int rank_count,
                        const float* thresholds, int threshold_count,
                        ErrorOrder* order) {
  order->group_of.assign(ErrorOrder::kHalves, -1);
  order->group_count = 0;
  for (int r = 0; r < rank_count; ++r) {
    uint32_t half;
    size_t below;
    FindUpperHalf(order->upper_counts, ranks[r], &half, &below);
    AddGroup(half, order);
  }
  for (int t = 0; t < threshold_count; ++t) {
    AddGroup(BitPattern(thresholds[t]) >> 16, order);
  }
  order->lower_counts.assign(ErrorOrder::kHalves * order->group_count, 0);
}

void CountLowerHalves(const float* values, size_t inner_count, size_t count,
                      ErrorOrder* inner, ErrorOrder* outer) {
  const int8_t* const inner_group_of = inner->group_of.data();
  const int8_t* const outer_group_of = outer->group_of.data();
  uint32_t* const inner_counts = inner->lower_counts.data();
  uint32_t* const outer_counts = outer->lower_counts.data();
  for (size_t i = 0; i < count; ++i) {
    const uint32_t bits = BitPattern(values[i]);
    const size_t lower = bits & kLowerMask;
    const int outer_group = outer_group_of[bits >> 16];
    if (outer_group >= 0)
      ++outer_counts[ErrorOrder::kHalves * outer_group + lower];
    if (i >= inner_count) continue;
    const int inner_group = inner_group_of[bits >> 16];
    if (inner_group >= 0)
      ++inner_counts[ErrorOrder::kHalves * inner_group + lower];
  }
}

void CountMarkedLowerHalves(const float* values, size_t count,
                            ErrorOrder* inner, ErrorOrder* outer) {
  const int8_t* const inner_group_of = inner->group_of.data();
  const int8_t* const outer_group_of = outer->group_of.data();
  uint32_t* const inner_counts = inner->lower_counts.data();
  uint32_t* const outer_counts = outer->lower_counts.data();
  for (size_t i = 0; i < count; ++i) {
    const uint32_t marked_bits = BitPattern(values[i]);
    const uint32_t bits = marked_bits & ~kSignBit;
    const size_t lower = bits & kLowerMask;
    const int outer_group = outer_group_of[bits >> 16];
    if (outer_group >= 0)
      ++outer_counts[ErrorOrder::kHalves * outer_group + lower];
    if (marked_bits & kSignBit) continue;
    const int inner_group = inner_group_of[bits >> 16];
    if (inner_group >= 0)
      ++inner_counts[ErrorOrder::kHalves * inner_group + lower];
  }
}

size_t KeepMarkedValuesInGroups(float* values, size_t count,
                                const ErrorOrder& inner,
                                const ErrorOrder& outer) {
  const int8_t* const inner_group_of = inner.group_of.data();
  const int8_t* const outer_group_of = outer.group_of.data();
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t marked_bits = BitPattern(values[i]);
    const uint32_t half = (marked_bits & ~kSignBit) >> 16;
    // Only an unmarked value looks into the inner order, which has groups
    // whenever such a value exists.
    const bool is_kept =
        outer_group_of[half] >= 0 ||
        (!(marked_bits & kSignBit) && inner_group_of[half] >= 0);
    values[kept] = values[i];
    kept += is_kept;
  }
  return kept;
}

float EntryAtRank(const ErrorOrder& order, size_t rank) {
  uint32_t half;
  size_t below;
  FindUpperHalf(order.upper_counts, rank, &half, &below);
  const uint32_t* lower = LowerCountsOf(order, half);
  uint32_t low = 0;
  while (below + lower[low] <= rank) below += lower[low++];
  const uint32_t bits = (half << 16) | low;
  float entry;
  std::memcpy(&entry, &bits, sizeof(entry));
  return entry;
}

uint64_t CountAbove(const ErrorOrder& order, float threshold) {
  const uint32_t bits = BitPattern(threshold);
  const uint32_t half = bits >> 16;
  uint64_t at_most = 0;
  for (uint32_t h = 0; h < half; ++h) at_most += order.upper_counts[h];
  const uint32_t* lower = LowerCountsOf(order, half);
  for (uint32_t low = 0; low <= (bits & kLowerMask); ++low) {
    at_most += lower[low];
  }
  return order.value_count - at_most;
}
