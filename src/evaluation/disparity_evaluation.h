#ifndef EVALUATION_DISPARITY_EVALUATION_H_
#define EVALUATION_DISPARITY_EVALUATION_H_

#include <cstdint>
#include <vector>

#include "evaluation/block_counts.h"
#include "evaluation/evaluation_types.h"
#include "evaluation/metric_options.h"
#include "io/image_types.h"

// The absolute errors of one block's covered pixels, counted as the pass
// counts them: upper_counts[h] is the number of errors whose float bit
// pattern has h as its upper 16 bits (ErrorOrder::kHalves entries), so the
// number of errors at most the largest float of any such group is exact.
// `evaluated` is the number of evaluated pixels, covered or not, and
// `counts` what the block's values are formed from.
//
// A caller may ask, before the evaluation, for the errors of up to
// kMaxPercentiles groups of upper halves (`wanted_halves`) to be counted
// by their lower halves as well: `wanted_lower_counts` then holds kHalves
// counts for each, in the same order. Adding such counts of several
// evaluations places any rank of all their errors together exactly.
struct ErrorHistogram {
  uint64_t evaluated = 0;
  std::vector<uint32_t> upper_counts;
  BlockCounts counts;
  std::vector<uint32_t> wanted_halves;
  std::vector<std::vector<uint32_t>> wanted_lower_counts;
};

// A map whose floats are held elsewhere, such as in another language's
// array: width × height floats at `pixels`, row-major, top row first, as in
// FloatImage. The view owns nothing.
struct FloatImageView {
  int32_t width = 0;
  int32_t height = 0;
  const float* pixels = nullptr;
};

// The view of a whole map, which must outlive it.
inline FloatImageView ViewOf(const FloatImage& image) {
  return {image.width, image.height, image.pixels.data()};
}

// Compares `reconstruction` with `ground_truth` pixel by pixel, in one pass
// for both report blocks, with the metrics that `options` (which
// CheckMetricOptions accepts) choose, and writes each block's values in
// the order of MetricKeysOf(options) into `non_occluded` and `all`.
//
// A pixel is evaluated in `all` when its ground-truth value is finite (and
// below the options' maximum disparity, if any), and in `non_occluded` when
// its mask value is also 255. An evaluated pixel is covered when its
// reconstruction value is finite and within -width to +width. The two
// results are those of two separate evaluations.
//
// The pass visits the reconstruction's width × height pixels, read in
// place; the ground truth's pixels and `mask` hold at least as many values
// in the same order. The bound of the covered values is the ground truth's
// width.
//
// Any of the outputs after the values may be null. `label_maps` and
// `signed_errors` belong to the all-pixels evaluation; only the bad-pixel
// and error images need them. When given, they are resized to one entry per
// pixel and filled: a label map per threshold of the options, and the
// signed error reconstruction - ground truth of covered pixels (0
// elsewhere). `non_occluded_errors` and `all_errors`, when given, receive
// the counts of each block's errors (for error curves) and its counts; no
// value changes and no pass is added for them: the counts are those the
// pass made for the percentiles.
void EvaluateDisparity(const FloatImageView& reconstruction,
                       const FloatImageView& ground_truth, const uint8_t* mask,
                       const MetricOptions& options, MetricValues* non_occluded,
                       MetricValues* all, BadPixelMaps* label_maps,
                       SignedErrors* signed_errors,
                       ErrorHistogram* non_occluded_errors,
                       ErrorHistogram* all_errors);

#endif  // EVALUATION_DISPARITY_EVALUATION_H_
