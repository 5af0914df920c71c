/*
 * Finds exact entries at given ranks and exact counts above given thresholds without sorting the
 * values. It relies on non-negative floats having the same order as their bit patterns:
 * upper_counts splits the values by their upper 16 bits, and only the groups that hold a wanted
 * rank or threshold are resolved by their lower 16 bits. The upper counts must be complete before
 * PrepareLowerCounts chooses the groups and lays out their storage. A counting pass over the
 * values then fills it, and only after that can EntryAtRank, CountAbove and the functions that
 * hand out lower halves be used.
 */
#include "evaluation/error_order.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kLowerMask = 0xFFFF;
constexpr uint32_t kSignBit = 0x80000000;

// The group of equal upper halves in which the entry at `rank` lies, and the
// number of values in the groups below it.
void FindUpperHalf(const std::vector<uint32_t>& counts, size_t rank,
                   uint32_t* half, size_t* below) {
  // Ranks start at 0 and must be below the sum of the counts, or the walk would run off the table.
  // For counts 2, 0, 3 and rank 2 it passes the first two groups and stops at half 2 with 2 values
  // below.
  size_t counted = 0;
  uint32_t h = 0;
  while (counted + counts[h] <= rank) counted += counts[h++];
  *half = h;
  *below = counted;
}

void AddGroup(uint32_t half, ErrorOrder* order) {
  // Several ranks and thresholds may fall into one group, which must get a single number so that
  // its values are stored once.
  if (order->group_of[half] >= 0) return;
  order->group_of[half] = static_cast<int8_t>(order->group_count);
  order->groups[order->group_count++] = half;
}

// Counts or lists the lower half of one value of group `group`. A list has
// room for exactly the values of its group's upper count.
inline void AddLowerHalf(int group, uint32_t lower, ErrorOrder* order) {
  const size_t start = order->group_start[group];
  if (!order->is_listed[group]) {
    ++order->lower_counts[start + lower];
    return;
  }
  // All lists share one array, so this bound keeps a surplus value from spilling into the next
  // group's list.
  if (order->group_filled[group] < order->upper_counts[order->groups[group]]) {
    order->lower_lists[start + order->group_filled[group]++] =
        static_cast<uint16_t>(lower);
  }
}

// The lower halves listed for group `group`.
std::vector<uint16_t> ListedLowerHalves(const ErrorOrder& order, int group) {
  const auto first = order.lower_lists.begin() +
                     static_cast<std::ptrdiff_t>(order.group_start[group]);
  return std::vector<uint16_t>(first, first + order.group_filled[group]);
}

}  // namespace

void PrepareLowerCounts(const size_t* ranks, int rank_count,
                        const float* thresholds, int threshold_count,
                        ErrorOrder* order, const uint32_t* halves,
                        int half_count) {
  order->group_of.assign(ErrorOrder::kHalves, -1);
  order->group_count = 0;
  for (int r = 0; r < rank_count; ++r) {
    uint32_t half;
    size_t below;
    FindUpperHalf(order->upper_counts, ranks[r], &half, &below);
    AddGroup(half, order);
  }
  // A threshold's group is added even if it holds no values, because CountAbove looks it up
  // without checking for -1.
  for (int t = 0; t < threshold_count; ++t) {
    AddGroup(BitPattern(thresholds[t]) >> 16, order);
  }
  for (int h = 0; h < half_count; ++h) AddGroup(halves[h], order);
  size_t counts_size = 0;
  size_t lists_size = 0;
  // A group's start is an index into lower_lists or lower_counts, depending on is_listed. A small
  // group stores its lower halves themselves, a large one a full table of kHalves counts. Listed
  // groups of 3 and 5 values start at 0 and 3 and need 8 slots together.
  for (int g = 0; g < order->group_count; ++g) {
    const uint32_t size = order->upper_counts[order->groups[g]];
    order->is_listed[g] = size <= ErrorOrder::kMaxListed;
    order->group_filled[g] = 0;
    if (order->is_listed[g]) {
      order->group_start[g] = lists_size;
      lists_size += size;
    } else {
      order->group_start[g] = counts_size;
      counts_size += ErrorOrder::kHalves;
    }
  }
  order->lower_counts.assign(counts_size, 0);
  order->lower_lists.assign(lists_size, 0);
}

// The first inner_count values belong to both orders and the rest to the outer one alone, so the
// inner values must come first.
void CountLowerHalves(const float* values, size_t inner_count, size_t count,
                      ErrorOrder* inner, ErrorOrder* outer) {
  const int8_t* const inner_group_of = inner->group_of.data();
  const int8_t* const outer_group_of = outer->group_of.data();
  for (size_t i = 0; i < count; ++i) {
    const uint32_t bits = BitPattern(values[i]);
    const uint32_t lower = bits & kLowerMask;
    const int outer_group = outer_group_of[bits >> 16];
    if (outer_group >= 0) AddLowerHalf(outer_group, lower, outer);
    if (i >= inner_count) continue;
    const int inner_group = inner_group_of[bits >> 16];
    if (inner_group >= 0) AddLowerHalf(inner_group, lower, inner);
  }
}

// Does the work of CountLowerHalves for values in mixed order: a set sign bit marks a value that
// belongs to the outer order only. The mark is stripped before the halves are taken, so it never
// affects a group or a count.
void CountMarkedLowerHalves(const float* values, size_t count,
                            ErrorOrder* inner, ErrorOrder* outer) {
  const int8_t* const inner_group_of = inner->group_of.data();
  const int8_t* const outer_group_of = outer->group_of.data();
  // A bit per upper half in a group of either order: 8 KiB, which stay in
  // the first-level cache where the orders' tables (64 KiB each) do not,
  // and a test that is almost never true, where the mark of a value would
  // be a branch taken at random.
  uint64_t in_group[ErrorOrder::kHalves / 64] = {};
  for (const ErrorOrder* order : {inner, outer}) {
    for (int g = 0; g < order->group_count; ++g) {
      // Half 70, for example, is bit 6 of word 1.
      in_group[order->groups[g] >> 6] |= uint64_t{1} << (order->groups[g] & 63);
    }
  }
  for (size_t i = 0; i < count; ++i) {
    const uint32_t marked_bits = BitPattern(values[i]);
    const uint32_t bits = marked_bits & ~kSignBit;
    const uint32_t half = bits >> 16;
    if (((in_group[half >> 6] >> (half & 63)) & 1) == 0) continue;
    const uint32_t lower = bits & kLowerMask;
    // The bit set joins the groups of both orders, so a value that passes the test may still have
    // no group in this one.
    const int outer_group = outer_group_of[half];
    if (outer_group >= 0) AddLowerHalf(outer_group, lower, outer);
    if (marked_bits & kSignBit) continue;
    const int inner_group = inner_group_of[half];
    if (inner_group >= 0) AddLowerHalf(inner_group, lower, inner);
  }
}

// Compacts the values in place, keeping their order and marks, and returns how many remain. What
// is dropped lies in no group that would count it, so CountMarkedLowerHalves finds the same counts
// in the shorter list.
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
    // The copy is made unconditionally and only the end moves on. As kept never exceeds i, no
    // unread value is overwritten.
    values[kept] = values[i];
    kept += is_kept;
  }
  return kept;
}

// The result has kHalves entries even when the order was not prepared or the half has no group, so
// tables from several orders can be added entry by entry.
std::vector<uint32_t> LowerCountsOf(const ErrorOrder& order, uint32_t half) {
  std::vector<uint32_t> counts(ErrorOrder::kHalves, 0);
  if (order.group_of.empty()) return counts;
  const int group = order.group_of[half];
  if (group < 0) return counts;
  if (order.is_listed[group]) {
    for (const uint16_t low : ListedLowerHalves(order, group)) ++counts[low];
    return counts;
  }
  const auto first = order.lower_counts.begin() +
                     static_cast<std::ptrdiff_t>(order.group_start[group]);
  std::copy(first, first + ErrorOrder::kHalves, counts.begin());
  return counts;
}

// The half must be in one of the order's groups unless the order holds no values. Listed halves
// arrive in the order they were counted and tabled ones ascending, so the appended part is not
// sorted in general.
void AppendLowerHalves(const ErrorOrder& order, uint32_t half,
                       std::vector<uint16_t>* lows) {
  if (order.value_count == 0) return;
  const int group = order.group_of[half];
  if (order.is_listed[group]) {
    const uint16_t* const listed =
        order.lower_lists.data() + order.group_start[group];
    lows->insert(lows->end(), listed, listed + order.group_filled[group]);
    return;
  }
  const uint32_t* const lower =
      order.lower_counts.data() + order.group_start[group];
  for (uint32_t low = 0; low < ErrorOrder::kHalves; ++low) {
    lows->insert(lows->end(), lower[low], static_cast<uint16_t>(low));
  }
}

// The rank must lie in a group that was prepared, as the ranks given to PrepareLowerCounts do. The
// upper half comes from the same walk as there, and the lower half from the position rank - below
// within the group.
float EntryAtRank(const ErrorOrder& order, size_t rank) {
  uint32_t half;
  size_t below;
  FindUpperHalf(order.upper_counts, rank, &half, &below);
  const int group = order.group_of[half];
  uint32_t low = 0;
  if (order.is_listed[group]) {
    // A copy, since nth_element reorders it and the order is const. With 5 values below the group,
    // rank 7 is the entry at index 2, the third smallest lower half.
    std::vector<uint16_t> lows = ListedLowerHalves(order, group);
    const auto entry = lows.begin() + static_cast<std::ptrdiff_t>(rank - below);
    std::nth_element(lows.begin(), entry, lows.end());
    low = *entry;
  } else {
    const uint32_t* lower =
        order.lower_counts.data() + order.group_start[group];
    while (below + lower[low] <= rank) below += lower[low++];
  }
  // Joining the two halves restores the exact bits of the value, so the entry is not rounded.
  const uint32_t bits = (half << 16) | low;
  float entry;
  std::memcpy(&entry, &bits, sizeof(entry));
  return entry;
}

// Counts the values at most the threshold and subtracts them from the total, so a value equal to
// the threshold is not above it. The threshold's group must have been prepared. For 1.0, whose
// bits are 0x3F800000, all groups below 0x3F80 count whole, and within that group only lower half
// 0, which is 1.0 itself.
uint64_t CountAbove(const ErrorOrder& order, float threshold) {
  const uint32_t bits = BitPattern(threshold);
  const uint32_t half = bits >> 16;
  uint64_t at_most = 0;
  for (uint32_t h = 0; h < half; ++h) at_most += order.upper_counts[h];
  const int group = order.group_of[half];
  const uint32_t threshold_low = bits & kLowerMask;
  if (order.is_listed[group]) {
    const uint16_t* const lows =
        order.lower_lists.data() + order.group_start[group];
    for (uint32_t i = 0; i < order.group_filled[group]; ++i) {
      at_most += lows[i] <= threshold_low;
    }
  } else {
    const uint32_t* lower =
        order.lower_counts.data() + order.group_start[group];
    for (uint32_t low = 0; low <= threshold_low; ++low) at_most += lower[low];
  }
  return order.value_count - at_most;
}
