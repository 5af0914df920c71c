#include "evaluation/evaluation_totals.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The entry at `fraction` of the way through the ascending order has the
// index floor(float(n) × fraction), computed in single precision, and is
// at most the last one.
size_t PercentileIndex(size_t n, float fraction) {
  const size_t index =
      static_cast<size_t>(std::floor(static_cast<float>(n) * fraction));
  return std::min(index, n - 1);
}

}  // namespace

// The buffer is as large as a map and is written once from end to end, so
// it asks for huge pages, which spares the kernel most of its page faults.
ErrorBuffer AllocateErrorBuffer(size_t count) {
  const size_t page = static_cast<size_t>(kErrorBufferAlignment);
  const size_t bytes =
      std::max<size_t>(1, (count * sizeof(float) + page - 1) / page) * page;
  void* memory = ::operator new(bytes, kErrorBufferAlignment);
  madvise(memory, bytes, MADV_HUGEPAGE);
  return ErrorBuffer(static_cast<float*>(memory));
}

void PrepareErrorOrder(size_t n, const MetricOptions& options,
                       EvaluationTotals* totals) {
  totals->order.value_count = n;
  if (n == 0) return;
  size_t ranks[kMaxPercentiles];
  const int rank_count = static_cast<int>(options.percentiles.size());
  for (int q = 0; q < rank_count; ++q) {
    ranks[q] = PercentileIndex(n, options.percentiles[q].fraction);
  }
  PrepareLowerCounts(ranks, rank_count, options.thresholds.data(),
                     static_cast<int>(options.thresholds.size()),
                     &totals->order);
}

void FillMetricValues(const EvaluationTotals& totals,
                      const MetricOptions& options, MetricValues* values) {
  const size_t n = totals.order.value_count;
  values->clear();
  values->push_back(n == totals.evaluated
                        ? 1.0
                        : static_cast<double>(n) /
                              static_cast<double>(totals.evaluated));
  // With nothing covered, every pixel counts as bad and every error as
  // infinite.
  const double infinity = std::numeric_limits<double>::infinity();
  for (const float threshold : options.thresholds) {
    values->push_back(
        n == 0 ? 1.0
               : static_cast<double>(CountAbove(totals.order, threshold)) / n);
  }
  if (options.has_outlier_rate) {
    values->push_back(n == 0 ? 1.0 : static_cast<double>(totals.outliers) / n);
  }
  if (n == 0) {
    values->push_back(infinity);
    values->push_back(infinity);
    values->insert(values->end(), options.percentiles.size(), infinity);
    return;
  }
  values->push_back(totals.sum_of_absolute_errors / n);
  // The mean square is narrowed to float and its root taken in float.
  const float mean_square =
      static_cast<float>(totals.sum_of_squared_errors / n);
  values->push_back(std::sqrt(mean_square));
  for (const Percentile& p : options.percentiles) {
    values->push_back(
        EntryAtRank(totals.order, PercentileIndex(n, p.fraction)));
  }
}
