#ifndef EVALUATION_PERCENTILE_SELECTION_H_
#define EVALUATION_PERCENTILE_SELECTION_H_

#include <cstddef>

// Finds, for each of `rank_count` ranks, the entry at that rank (counting
// from 0) of the ascending order of `values`, which are `count` floats that
// are not negative and not NaN, and writes it to `entries`. Each rank is
// below `count`; ranks may repeat. The values are only read.
//
// The entries are exactly those of a full ascending sort: non-negative
// floats are ordered as their bit patterns are, so two counting passes over
// 16-bit halves of those patterns find them without moving any value.
void SelectAscendingEntries(const float* values, size_t count,
                            const size_t* ranks, int rank_count,
                            float* entries);

#endif  // EVALUATION_PERCENTILE_SELECTION_H_
