#ifndef EVALUATION_BLOCK_COUNTS_H_
#define EVALUATION_BLOCK_COUNTS_H_

#include <cstdint>
#include <vector>

#include "evaluation/metric_options.h"

// What the values of one block are formed from: its pixels, the covered
// ones among them, the bad ones per threshold and the error sums, each as
// the pass counted it. Counts of blocks of several scenes add up to the
// counts of the pixels of all of them.
struct BlockCounts {
  uint64_t pixels = 0;   // the evaluated pixels
  uint64_t covered = 0;  // those of them that are covered
  // Per threshold of the options, in order: the covered pixels whose
  // absolute error is above it.
  std::vector<uint64_t> bad;
  // The covered pixels that are outliers by the driving benchmarks' rule;
  // 0 unless the options ask for the outlier rate.
  uint64_t outliers = 0;
  // Over the covered pixels, in pixel order, in double.
  double sum_of_absolute_errors = 0;
  double sum_of_squared_errors = 0;
};

// The keys of the counts a block reports, in this order: "pixels",
// "covered", a "bad_..." per threshold and "d1" when the options ask for
// the outlier rate; the bad and outlier counts share the keys of the
// fractions they make.
MetricKeys CountKeysOf(const MetricOptions& options);

// The counts of CountKeysOf, in its order.
std::vector<uint64_t> CountValuesOf(const BlockCounts& counts,
                                    const MetricOptions& options);

// A dense rate: the evaluated pixels that are bad (`bad` of them, a count
// of `counts`) or not covered, as a fraction of the evaluated pixels:
// (bad + pixels - covered) / pixels. Without pixels it is 1, as a bad
// fraction is without covered pixels.
double DenseRate(const BlockCounts& counts, uint64_t bad);

// The values of a block (in the order of MetricKeysOf) from its counts and
// the entries at its percentile ranks (one per percentile of the options;
// not read when nothing is covered): coverage = covered ÷ pixels (1 when
// every pixel is covered, so also without pixels), each bad fraction and
// the outlier rate ÷ covered, the mean absolute error and the RMS from the
// sums, and the dense rates (DenseRate) when the options ask for them.
// With nothing covered the fractions are 1 and the errors infinite.
void FillValuesFromCounts(const BlockCounts& counts,
                          const std::vector<float>& percentile_entries,
                          const MetricOptions& options, MetricValues* values);

// The index of the entry at `fraction` of the way through the ascending
// order of n > 0 values: floor(float(n) × fraction), in single precision,
// and at most the last.
size_t PercentileIndex(size_t n, float fraction);

#endif  // EVALUATION_BLOCK_COUNTS_H_
