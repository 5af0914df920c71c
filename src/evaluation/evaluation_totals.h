#ifndef EVALUATION_EVALUATION_TOTALS_H_
#define EVALUATION_EVALUATION_TOTALS_H_

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "evaluation/block_counts.h"
#include "evaluation/disparity_evaluation.h"
#include "evaluation/error_order.h"
#include "evaluation/evaluation_types.h"
#include "evaluation/metric_options.h"

// What the evaluations of this folder share: the counts and sums that one
// evaluation gathers in its pass over the pixels, the buffer of absolute
// errors, and how the totals become an EvaluationResult.

// The mask value of a non-occluded pixel.
constexpr uint8_t kNonOccluded = 255;

// Counts and sums of one evaluation, gathered in the pass. The absolute
// errors themselves are counted in `order` by their upper bit halves, which
// later gives the bad counts and the percentiles.
struct EvaluationTotals {
  uint64_t evaluated = 0;
  double sum_of_absolute_errors = 0;
  double sum_of_squared_errors = 0;
  // The covered pixels that are outliers by the driving benchmarks' rule;
  // counted only when the options ask for the rate.
  uint64_t outliers = 0;
  ErrorOrder order;
};

constexpr std::align_val_t kErrorBufferAlignment{size_t{2} << 20};

struct ErrorBufferDelete {
  void operator()(float* errors) const {
    ::operator delete(errors, kErrorBufferAlignment);
  }
};
using ErrorBuffer = std::unique_ptr<float, ErrorBufferDelete>;

// Room for `count` floats, left uninitialized. Running out of memory here
// ends the run like any other allocation.
ErrorBuffer AllocateErrorBuffer(size_t count);

// Whether each thread keeps its errors' room from one evaluation to the
// next, at the size of the largest map it has evaluated. Off by default, so
// that a run gives its buffer back once its pass is done; the batch tool
// turns it on, as there a fresh buffer per scene changes the process's
// mappings, which every other worker's page faults then wait for.
inline std::atomic<bool>& ErrorBuffersAreKept() {
  static std::atomic<bool> is_kept{false};
  return is_kept;
}

// Whose errors a kept buffer holds: one map's, or a whole batch's of many
// maps. Each has its own, so that a thread that evaluates both does not
// give back the other's buffer on every call.
enum class KeptErrors { kMap, kBatch };

// Room for `count` errors kept for the calling thread from one call to the
// next, so that a caller that evaluates map after map (the Python module,
// the batch tool's workers) does not have the kernel clear a fresh buffer
// every time: grown when a map needs more, and given back when the thread
// ends or, unless ErrorBuffersAreKept, when a map needs far less (a
// quarter).
float* KeptErrorBuffer(size_t count, KeptErrors use = KeptErrors::kMap);

// The errors' room of one pass: the thread's kept buffer when
// ErrorBuffersAreKept, else a new one, which `owned` then holds.
float* ErrorRoom(size_t count, ErrorBuffer* owned);

// Chooses what the lower bit halves of one evaluation's `n` errors, all
// counted into totals->order.upper_counts, must be counted for: the
// percentile ranks and the thresholds of `options`, and the upper `halves`
// a caller asks for (at most kMaxPercentiles).
void PrepareErrorOrder(size_t n, const MetricOptions& options,
                       EvaluationTotals* totals,
                       const std::vector<uint32_t>& halves);

// The upper halves `histogram` asks for; none when it is null.
const std::vector<uint32_t>& WantedHalvesOf(const ErrorHistogram* histogram);

// The same with the upper halves `histogram` (which may be null) asks for.
void PrepareErrorOrder(size_t n, const MetricOptions& options,
                       EvaluationTotals* totals,
                       const ErrorHistogram* histogram = nullptr);

// Fills `values` from complete totals, and `histogram`, which may be
// null, with their counts (the upper ones moved out of `totals`) and the
// lower counts of the halves it asked for.
void FinishBlock(const MetricOptions& options, EvaluationTotals* totals,
                 MetricValues* values, ErrorHistogram* histogram);

// Fills `values` from complete totals, in the order of MetricKeysOf, and
// `counts`, which may be null, with the counts they are formed from.
void FillMetricValues(const EvaluationTotals& totals,
                      const MetricOptions& options, MetricValues* values,
                      BlockCounts* counts = nullptr);

// Whether a ground-truth value is evaluated: finite and below the maximum.
// With no maximum (infinity) the one comparison is the finiteness test.
inline bool IsEvaluatedTruth(float g, float max_disparity) {
  return g > -std::numeric_limits<float>::infinity() && g < max_disparity;
}

// Whether a reconstruction value covers its pixel: finite and within
// -bound to +bound, the bound being the ground truth's width as a float.
// The one test of both passes, the hole filling and the holes image. As
// the bound is finite, one comparison says it all: |NaN| <= bound and
// |±infinity| <= bound are false.
inline bool IsCovered(float r, float bound) { return std::fabs(r) <= bound; }

// Whether a covered pixel is an outlier of the driving benchmarks: its
// absolute error is above 3 and above 5 % of |true disparity|, in float.
inline bool IsOutlier(float a, float g) {
  return a > 3.0f && a > 0.05f * std::fabs(g);
}

#endif  // EVALUATION_EVALUATION_TOTALS_H_
