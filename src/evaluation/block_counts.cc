/*
 * Turns the counts and error sums of a block into its reported values, and lists the raw counts
 * beside their keys. Keys and values are matched by position alone, so CountKeysOf and
 * CountValuesOf must append in the same order under the same options. FillValuesFromCounts
 * likewise appends in a fixed order: coverage, bad fractions, outlier rate, dense rates, mean,
 * RMS, percentile entries.
 */
#include "evaluation/block_counts.h"

#include <algorithm>
#include <cmath>
#include <limits>

MetricKeys CountKeysOf(const MetricOptions& options) {
  MetricKeys keys = {"pixels", "covered"};
  for (const float threshold : options.thresholds) {
    keys.push_back(ThresholdKey(threshold));
  }
  if (options.has_outlier_rate) keys.push_back("d1");
  return keys;
}

std::vector<uint64_t> CountValuesOf(const BlockCounts& counts,
                                    const MetricOptions& options) {
  std::vector<uint64_t> values = {counts.pixels, counts.covered};
  values.insert(values.end(), counts.bad.begin(), counts.bad.end());
  if (options.has_outlier_rate) values.push_back(counts.outliers);
  return values;
}

// With 100 pixels, 80 covered and 8 of those bad, the dense rate is (8 + 20) / 100 = 0.28, while
// the bad fraction is 8 / 80 = 0.1.
double DenseRate(const BlockCounts& counts, uint64_t bad) {
  if (counts.pixels == 0) return 1.0;
  // Every count is exact and the sum at most the pixels, so it is exact as
  // a double up to 2^53 pixels.
  return static_cast<double>(bad + (counts.pixels - counts.covered)) /
         static_cast<double>(counts.pixels);
}

void FillValuesFromCounts(const BlockCounts& counts,
                          const std::vector<float>& percentile_entries,
                          const MetricOptions& options, MetricValues* values) {
  const uint64_t n = counts.covered;
  values->clear();
  values->push_back(n == counts.pixels
                        ? 1.0
                        : static_cast<double>(n) /
                              static_cast<double>(counts.pixels));
  // With nothing covered, every pixel counts as bad and every error as
  // infinite.
  const double infinity = std::numeric_limits<double>::infinity();
  for (size_t t = 0; t < options.thresholds.size(); ++t) {
    values->push_back(n == 0 ? 1.0 : static_cast<double>(counts.bad[t]) / n);
  }
  if (options.has_outlier_rate) {
    values->push_back(n == 0 ? 1.0 : static_cast<double>(counts.outliers) / n);
  }
  if (options.has_dense) {
    for (size_t t = 0; t < options.thresholds.size(); ++t) {
      values->push_back(DenseRate(counts, counts.bad[t]));
    }
    if (options.has_outlier_rate) {
      values->push_back(DenseRate(counts, counts.outliers));
    }
  }
  // Leaving here avoids dividing the sums by zero. One infinity per percentile keeps the number of
  // values the same as for a covered block.
  if (n == 0) {
    values->push_back(infinity);
    values->push_back(infinity);
    values->insert(values->end(), options.percentiles.size(), infinity);
    return;
  }
  values->push_back(counts.sum_of_absolute_errors / n);
  // The mean square is narrowed to float and its root taken in float.
  const float mean_square =
      static_cast<float>(counts.sum_of_squared_errors / n);
  values->push_back(std::sqrt(mean_square));
  for (const float entry : percentile_entries) values->push_back(entry);
}

// For n = 10, a fraction of 0.25 gives floor(2.5) = 2, the third smallest value, and a fraction of
// 1 gives 10, which is cut to 9. With n = 0, n - 1 would wrap around.
size_t PercentileIndex(size_t n, float fraction) {
  const size_t index =
      static_cast<size_t>(std::floor(static_cast<float>(n) * fraction));
  return std::min(index, n - 1);
}
