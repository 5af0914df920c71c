#ifndef EVALUATION_THREADED_EVALUATION_H_
#define EVALUATION_THREADED_EVALUATION_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "evaluation/disparity_evaluation.h"
#include "evaluation/evaluation_totals.h"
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

// The one-thread evaluation of EvaluateDisparityOnThreads in two steps,
// for a caller that evaluates several maps and wants their errors counted
// by lower half also in groups that only all their upper counts choose (the
// percentiles of a batch's pixels pooled). RunMapPass counts and sums the
// pixels and writes the marked errors to `errors` (width × height floats),
// as the one-thread scratch holds them; CountMapLowerHalves chooses the
// groups of each block, its own and the upper halves `non_occluded_halves`
// and `all_halves` (at most kMaxPercentiles each), and counts the errors in
// them by lower half. FinishBlock (or FillMetricValues) of each of the
// pass's totals then gives the values and counts, the same bits as
// EvaluateDisparityOnThreads gives, and AppendLowerHalves the errors of the
// asked-for groups. A MapPass may be used again for another map: the pass
// starts it afresh, and keeps its memory.
struct MapPass {
  EvaluationTotals non_occluded;
  EvaluationTotals all;
  const float* errors = nullptr;
  size_t covered = 0;
  size_t covered_non_occluded = 0;
};

void RunMapPass(const FloatImageView& reconstruction,
                const FloatImageView& ground_truth, const uint8_t* mask,
                const MetricOptions& options, float* errors, MapPass* pass);

void CountMapLowerHalves(const MetricOptions& options,
                         const std::vector<uint32_t>& non_occluded_halves,
                         const std::vector<uint32_t>& all_halves,
                         MapPass* pass);

// The number of threads, at most `wanted`, that a metrics pass over
// `pixel_count` pixels gains from: each thread costs its wake-up and its
// counts (half a MiB to clear and to add up), so it takes at least
// kMinThreadPixels pixels to pay off (measured with the helpers kept
// between calls: at 480 × 272 one thread is as fast as two or four, at
// 640 × 384 three take 0.94 of its time, at 960 × 544 seven take 0.6 to
// 0.8).
constexpr size_t kMinThreadPixels = size_t{1} << 16;
int UsefulEvaluationThreads(size_t pixel_count, int wanted);

#endif  // EVALUATION_THREADED_EVALUATION_H_
