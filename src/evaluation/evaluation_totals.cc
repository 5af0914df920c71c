#include "evaluation/evaluation_totals.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "evaluation/block_counts.h"
#include "io/pixel_allocator.h"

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

namespace {

// A thread's kept buffers, whose pages go back (see ReleasePages) before
// they are freed as the thread ends.
struct KeptErrorBuffers {
  ErrorBuffer buffers[2];
  size_t counts[2] = {0, 0};
  ~KeptErrorBuffers() {
    for (int k = 0; k < 2; ++k) {
      if (buffers[k]) ReleasePages(buffers[k].get(), counts[k] * sizeof(float));
    }
  }
};

}  // namespace

float* KeptErrorBuffer(size_t count, KeptErrors use) {
  thread_local KeptErrorBuffers kept_buffers;
  ErrorBuffer* kept = kept_buffers.buffers;
  size_t* kept_count = kept_buffers.counts;
  const int k = use == KeptErrors::kMap ? 0 : 1;
  const bool is_far_less =
      count < kept_count[k] / 4 &&
      !ErrorBuffersAreKept().load(std::memory_order_relaxed);
  // A map without pixels gets room too: the pass's memmove of no bytes
  // still wants a buffer.
  if (!kept[k] || count > kept_count[k] || is_far_less) {
    // Nothing is kept while the new buffer is allocated, which may fail.
    kept[k].reset();
    kept_count[k] = 0;
    kept[k] = AllocateErrorBuffer(count);
    kept_count[k] = count;
  }
  return kept[k].get();
}

float* ErrorRoom(size_t count, ErrorBuffer* owned) {
  if (ErrorBuffersAreKept().load(std::memory_order_relaxed)) {
    return KeptErrorBuffer(count);
  }
  *owned = AllocateErrorBuffer(count);
  return owned->get();
}

const std::vector<uint32_t>& WantedHalvesOf(const ErrorHistogram* histogram) {
  static const std::vector<uint32_t> kNone;
  return histogram ? histogram->wanted_halves : kNone;
}

void PrepareErrorOrder(size_t n, const MetricOptions& options,
                       EvaluationTotals* totals,
                       const ErrorHistogram* histogram) {
  PrepareErrorOrder(n, options, totals, WantedHalvesOf(histogram));
}

void PrepareErrorOrder(size_t n, const MetricOptions& options,
                       EvaluationTotals* totals,
                       const std::vector<uint32_t>& halves) {
  totals->order.value_count = n;
  if (n == 0) return;
  size_t ranks[kMaxPercentiles];
  const int rank_count = static_cast<int>(options.percentiles.size());
  for (int q = 0; q < rank_count; ++q) {
    ranks[q] = PercentileIndex(n, options.percentiles[q].fraction);
  }
  PrepareLowerCounts(ranks, rank_count, options.thresholds.data(),
                     static_cast<int>(options.thresholds.size()),
                     &totals->order, halves.data(),
                     static_cast<int>(halves.size()));
}

void FillBlockCounts(const EvaluationTotals& totals,
                     const MetricOptions& options, BlockCounts* counts) {
  counts->pixels = totals.evaluated;
  counts->covered = totals.order.value_count;
  counts->bad.clear();
  for (const float threshold : options.thresholds) {
    counts->bad.push_back(
        counts->covered == 0 ? 0 : CountAbove(totals.order, threshold));
  }
  counts->outliers = totals.outliers;
  counts->sum_of_absolute_errors = totals.sum_of_absolute_errors;
  counts->sum_of_squared_errors = totals.sum_of_squared_errors;
}

void FillMetricValues(const EvaluationTotals& totals,
                      const MetricOptions& options, MetricValues* values,
                      BlockCounts* counts) {
  BlockCounts own_counts;
  BlockCounts& block = counts ? *counts : own_counts;
  FillBlockCounts(totals, options, &block);
  std::vector<float> entries;
  if (block.covered > 0) {
    for (const Percentile& p : options.percentiles) {
      entries.push_back(EntryAtRank(
          totals.order, PercentileIndex(block.covered, p.fraction)));
    }
  }
  FillValuesFromCounts(block, entries, options, values);
}

void FinishBlock(const MetricOptions& options, EvaluationTotals* totals,
                 MetricValues* values, ErrorHistogram* histogram) {
  FillMetricValues(*totals, options, values,
                   histogram ? &histogram->counts : nullptr);
  if (!histogram) return;
  histogram->wanted_lower_counts.clear();
  for (const uint32_t half : histogram->wanted_halves) {
    histogram->wanted_lower_counts.push_back(
        LowerCountsOf(totals->order, half));
  }
  // The counts are handed over, not copied: the results are complete.
  histogram->evaluated = totals->evaluated;
  histogram->upper_counts = std::move(totals->order.upper_counts);
}
