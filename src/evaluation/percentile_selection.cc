#include "evaluation/percentile_selection.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kBinCount = size_t{1} << 16;
constexpr int kMaxRanks = 8;

uint32_t BitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

// The bin of a histogram in which the entry of `rank` falls, and its rank
// among the values of that bin.
void FindBin(const std::vector<uint32_t>& histogram, size_t rank, uint32_t* bin,
             size_t* rank_in_bin) {
  size_t below = 0;
  uint32_t b = 0;
  while (below + histogram[b] <= rank) below += histogram[b++];
  *bin = b;
  *rank_in_bin = rank - below;
}

}  // namespace

void SelectAscendingEntries(const float* values, size_t count,
                            const size_t* ranks, int rank_count,
                            float* entries) {
  std::vector<uint32_t> high(kBinCount, 0);
  for (size_t i = 0; i < count; ++i) ++high[BitsOf(values[i]) >> 16];

  // The high halves of the entries, and the distinct ones among them: each
  // needs a histogram of the low halves of its values.
  uint32_t high_halves[kMaxRanks];
  size_t ranks_in_bin[kMaxRanks];
  int histogram_of_rank[kMaxRanks];
  uint32_t distinct_halves[kMaxRanks];
  int distinct_count = 0;
  for (int r = 0; r < rank_count; ++r) {
    FindBin(high, ranks[r], &high_halves[r], &ranks_in_bin[r]);
    int d = 0;
    while (d < distinct_count && distinct_halves[d] != high_halves[r]) ++d;
    if (d == distinct_count) distinct_halves[distinct_count++] = high_halves[r];
    histogram_of_rank[r] = d;
  }

  std::vector<std::vector<uint32_t>> low(distinct_count,
                                         std::vector<uint32_t>(kBinCount, 0));
  for (size_t i = 0; i < count; ++i) {
    const uint32_t bits = BitsOf(values[i]);
    const uint32_t high_half = bits >> 16;
    for (int d = 0; d < distinct_count; ++d) {
      if (high_half == distinct_halves[d]) ++low[d][bits & 0xFFFF];
    }
  }

  for (int r = 0; r < rank_count; ++r) {
    uint32_t low_half;
    size_t unused;
    FindBin(low[histogram_of_rank[r]], ranks_in_bin[r], &low_half, &unused);
    const uint32_t bits = (high_halves[r] << 16) | low_half;
    std::memcpy(&entries[r], &bits, sizeof(bits));
  }
}
