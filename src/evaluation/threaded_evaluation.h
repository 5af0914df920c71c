#ifndef EVALUATION_THREADED_EVALUATION_H_
#define EVALUATION_THREADED_EVALUATION_H_

#include <cstdint>

#include "evaluation/disparity_evaluation.h"
#include "evaluation/evaluation_types.h"
#include "io/ready_rows.h"

// More threads than this add nothing; each costs half a MiB of counts.
constexpr int kMaxEvaluationThreads = 64;

// The metrics of EvaluateDisparity (no per-pixel outputs), with the pass
// split over up to `thread_count` threads, at most kMaxEvaluationThreads; 1
// or less counts and sums in one pass on the calling thread. Every value
// and count is the same, bit for bit, as EvaluateDisparity gives with
// those options: the threads count and collect the errors of their parts of
// the pixels, and the sums are then formed over the errors in pixel order,
// as one pass forms them. `non_occluded_errors` and `all_errors` may be
// null.
//
// `scratch`, which may be null, holds width × height floats where the
// errors are kept instead of in a buffer of the call's own, and may be the
// reconstruction's own pixels, which are then overwritten: the pass writes
// each error no further on than the pixel it has just read. On one thread
// (`thread_count` 1 or less) it begins, on return, with the absolute
// errors of the covered pixels in pixel order, as many as the all-pixels
// block covers, the sign bit set on those of pixels not non-occluded (mask
// not 255): a caller may count them again.
//
// `mask_rows`, when not null, says how much of `mask` is decoded yet: the
// pass starts on the mask's first rows while another thread decodes the
// rest. When that read ends short of the last row, the outcome means
// nothing, and the caller reports the mask's failure instead.
//
// A thread that cannot be started is no failure: the calling thread does
// its part.
void EvaluateDisparityOnThreads(
    const FloatImageView& reconstruction, const FloatImageView& ground_truth,
    const uint8_t* mask, const MetricOptions& options, int thread_count,
    MetricValues* non_occluded, MetricValues* all,
    ErrorHistogram* non_occluded_errors, ErrorHistogram* all_errors,
    float* scratch = nullptr, ReadyRows* mask_rows = nullptr);

// The number of threads, at most `wanted`, that a metrics pass over
// `pixel_count` pixels gains from: each thread costs its start and its
// counts (half a MiB to clear and to add up), so it takes at least
// kMinThreadPixels pixels to pay off (measured from 960 × 544, where one
// thread is fastest, to 3000 × 2000, where eight are).
constexpr size_t kMinThreadPixels = size_t{1} << 18;
int UsefulEvaluationThreads(size_t pixel_count, int wanted);

#endif  // EVALUATION_THREADED_EVALUATION_H_
