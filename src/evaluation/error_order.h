#ifndef EVALUATION_ERROR_ORDER_H_
#define EVALUATION_ERROR_ORDER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

// Order statistics of absolute errors without sorting them. Floats that are
// not negative are ordered as their bit patterns are, so counting the values
// by the upper 16 bits of their patterns tells in which group of equal upper
// halves any rank falls, and counting the values of those few groups by the
// lower 16 bits pins the entry down exactly: the result is that of a full
// ascending sort.
//
// Use: count every value into upper_counts (the caller does so in its own
// pass over the pixels, with BitPattern(value) >> 16 as the index) and set
// value_count; name the ranks and thresholds of interest with
// PrepareLowerCounts; show every value once more to CountLowerHalves; then
// ask EntryAtRank and CountAbove. An order without values needs none of it.
struct ErrorOrder {
  static constexpr size_t kHalves = size_t{1} << 16;
  // Twelve ranks, twelve thresholds and twelve halves asked for.
  static constexpr int kMaxGroups = 36;
  // A group of at most this many values lists their lower halves instead of
  // counting them in kHalves bins: its list is never larger than the bins,
  // and a small one spares clearing and touching them on every evaluation.
  static constexpr uint32_t kMaxListed = kHalves * 2;

  size_t value_count = 0;  // the number of values counted
  std::vector<uint32_t> upper_counts = std::vector<uint32_t>(kHalves, 0);
  // The upper halves whose values are counted by lower half, and where each
  // one's counts are: group_of[upper half] is its index, or -1.
  uint32_t groups[kMaxGroups] = {};
  int group_count = 0;
  std::vector<int8_t> group_of;
  // Group g has kHalves counts in lower_counts from group_start[g] on, or,
  // when is_listed[g], the lower halves of its values in lower_lists from
  // group_start[g] on, group_filled[g] of them so far.
  bool is_listed[kMaxGroups] = {};
  size_t group_start[kMaxGroups] = {};
  uint32_t group_filled[kMaxGroups] = {};
  std::vector<uint32_t> lower_counts;
  std::vector<uint16_t> lower_lists;
};

inline uint32_t BitPattern(float value) {
  uint32_t bits;
  __builtin_memcpy(&bits, &value, sizeof(bits));
  return bits;
}

// Chooses the groups that the ranks (each below the number of values) and
// the thresholds need counted by lower half, and the `half_count` upper
// `halves` a caller asks for; at most twelve of each.
void PrepareLowerCounts(const size_t* ranks, int rank_count,
                        const float* thresholds, int threshold_count,
                        ErrorOrder* order, const uint32_t* halves = nullptr,
                        int half_count = 0);

// The number of values of each lower half (kHalves counts) among those
// whose upper half is `half`, which was given to PrepareLowerCounts as a
// rank's, a threshold's or one of its `halves`; all 0 for an order without
// values.
std::vector<uint32_t> LowerCountsOf(const ErrorOrder& order, uint32_t half);

// Appends to `lows` the lower half of each value whose upper half is
// `half`, a group given to PrepareLowerCounts, in no particular order:
// nothing for an order without values. The lists of such groups of several
// orders together place any rank of all their values in the group exactly.
void AppendLowerHalves(const ErrorOrder& order, uint32_t half,
                       std::vector<uint16_t>* lows);

// Counts by lower half those values that fall in a chosen group: the first
// `inner_count` of `values` into `inner` and all `count` into `outer`, in
// one scan, for two orders of which one holds a part of the other's values.
// Each must be shown exactly the values counted into its upper_counts.
void CountLowerHalves(const float* values, size_t inner_count, size_t count,
                      ErrorOrder* inner, ErrorOrder* outer);

// The same count for values that are not split into two lists but marked:
// a value whose sign bit is set belongs to `outer` only, the others to both
// orders, and each is counted by its magnitude. Adds to the counts, so a
// list may be shown in parts, one call each.
void CountMarkedLowerHalves(const float* values, size_t count,
                            ErrorOrder* inner, ErrorOrder* outer);

// Moves those of the `count` marked `values` whose magnitudes fall in a
// chosen group of `inner` or `outer` to the front, in their order, and
// returns their number. Only they count in CountMarkedLowerHalves, so
// threads can shorten the parts of a list before one thread counts them.
size_t KeepMarkedValuesInGroups(float* values, size_t count,
                                const ErrorOrder& inner,
                                const ErrorOrder& outer);

// The entry at `rank` (counting from 0) of the ascending order; `rank` was
// given to PrepareLowerCounts.
float EntryAtRank(const ErrorOrder& order, size_t rank);

// The number of values above `threshold`, which was given to
// PrepareLowerCounts.
uint64_t CountAbove(const ErrorOrder& order, float threshold);

#endif  // EVALUATION_ERROR_ORDER_H_
