#include "evaluation/evaluation_totals.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kPercentileCount = 4;
constexpr float kPercentileFractions[kPercentileCount] = {0.5f, 0.9f, 0.95f,
                                                          0.99f};

// The entry at `fraction` of the way through the ascending order has the
// index floor(float(n) × fraction), computed in single precision.
size_t PercentileIndex(size_t n, float fraction) {
  return static_cast<size_t>(std::floor(static_cast<float>(n) * fraction));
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

void PrepareErrorOrder(size_t n, EvaluationTotals* totals) {
  totals->order.value_count = n;
  if (n == 0) return;
  size_t ranks[kPercentileCount];
  for (int q = 0; q < kPercentileCount; ++q) {
    ranks[q] = PercentileIndex(n, kPercentileFractions[q]);
  }
  PrepareLowerCounts(ranks, kPercentileCount, kBadPixelThresholds,
                     kThresholdCount, &totals->order);
}

void FillEvaluationResult(const EvaluationTotals& totals,
                          EvaluationResult* result) {
  const size_t n = totals.order.value_count;
  result->coverage =
      n == totals.evaluated
          ? 1.0
          : static_cast<double>(n) / static_cast<double>(totals.evaluated);
  double* const bad_fields[kThresholdCount] = {
      &result->bad_0_5, &result->bad_1_0, &result->bad_2_0, &result->bad_4_0};
  double* const percentile_fields[kPercentileCount] = {
      &result->a50, &result->a90, &result->a95, &result->a99};
  if (n == 0) {
    const double infinity = std::numeric_limits<double>::infinity();
    for (double* field : bad_fields) *field = 1;
    result->avgerr = result->rms = infinity;
    for (double* field : percentile_fields) *field = infinity;
    return;
  }
  for (int t = 0; t < kThresholdCount; ++t) {
    *bad_fields[t] =
        static_cast<double>(CountAbove(totals.order, kBadPixelThresholds[t])) /
        n;
  }
  result->avgerr = totals.sum_of_absolute_errors / n;
  // The mean square is narrowed to float and its root taken in float.
  const float mean_square =
      static_cast<float>(totals.sum_of_squared_errors / n);
  result->rms = std::sqrt(mean_square);
  for (int q = 0; q < kPercentileCount; ++q) {
    *percentile_fields[q] =
        EntryAtRank(totals.order, PercentileIndex(n, kPercentileFractions[q]));
  }
}
