#ifndef EVALUATION_EVALUATION_TOTALS_H_
#define EVALUATION_EVALUATION_TOTALS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "evaluation/error_order.h"
#include "evaluation/evaluation_types.h"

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

// Chooses what the lower bit halves of one evaluation's `n` errors, all
// counted into totals->order.upper_counts, must be counted for: its
// percentile ranks and its thresholds.
void PrepareErrorOrder(size_t n, EvaluationTotals* totals);

// Fills every field of `result` from complete totals.
void FillEvaluationResult(const EvaluationTotals& totals,
                          EvaluationResult* result);

#endif  // EVALUATION_EVALUATION_TOTALS_H_
