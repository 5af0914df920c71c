#include "evaluation/disparity_evaluation.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "evaluation/error_order.h"
#include "evaluation/evaluation_totals.h"

namespace {

// The absolute errors of the covered pixels. Those of non-occluded pixels
// grow from the front, the others from the back, so one buffer holds the
// lists of both evaluations: the non-occluded list is the front part, the
// all-pixels list both parts.
struct ErrorLists {
  float* errors = nullptr;
  size_t front = 0;  // end of the non-occluded part
  size_t back = 0;   // start of the other part
};

struct PerPixelOutputs {
  PixelLabel* labels[kMaxThresholds];
  int threshold_count = 0;
  const float* thresholds = nullptr;
  float* signed_errors = nullptr;
};

// The pass over the pixels. Sums are kept per evaluation in pixel order, as
// separate passes would form them: adding 0 for a pixel that does not count
// leaves a sum of non-negative terms exactly as it was.
// The outliers are counted only when asked for, so that the common pass
// does no more than it needs.
template <bool kWithOutputs, bool kWithOutliers>
void Pass(int32_t width, float max_disparity, size_t pixel_count,
          const float* reconstruction, const float* ground_truth,
          const uint8_t* mask, const PerPixelOutputs& outputs,
          ErrorLists* lists, EvaluationTotals* non_occluded,
          EvaluationTotals* all) {
  const float bound = static_cast<float>(width);
  float* const errors = lists->errors;
  uint32_t* const all_counts = all->order.upper_counts.data();
  uint32_t* const non_occluded_counts = non_occluded->order.upper_counts.data();
  size_t front = lists->front;
  size_t back = lists->back;
  // Locals, so that the sums stay in registers.
  uint64_t all_evaluated = 0;
  uint64_t non_occluded_evaluated = 0;
  double all_absolute = 0;
  double all_squared = 0;
  double non_occluded_absolute = 0;
  double non_occluded_squared = 0;
  uint64_t all_outliers = 0;
  uint64_t non_occluded_outliers = 0;
  for (size_t i = 0; i < pixel_count; ++i) {
    const float g = ground_truth[i];
    if (!IsEvaluatedTruth(g, max_disparity)) {
      if constexpr (kWithOutputs) {
        for (int t = 0; t < outputs.threshold_count; ++t) {
          outputs.labels[t][i] = kExcluded;
        }
      }
      continue;
    }
    const bool is_non_occluded = mask[i] == kNonOccluded;
    ++all_evaluated;
    non_occluded_evaluated += is_non_occluded;
    const float r = reconstruction[i];
    if (!IsCovered(r, bound)) continue;
    const float e = r - g;
    const float a = std::fabs(e);
    // Both ends get the value; only the end it belongs to moves on. There is
    // always a free slot, as no pixel adds more than one error.
    errors[front] = a;
    errors[back - 1] = a;
    front += is_non_occluded;
    back -= !is_non_occluded;
    // One count per error, in the histogram of its own kind; the all-pixels
    // histogram gets the non-occluded counts added after the pass.
    uint32_t* const counts = is_non_occluded ? non_occluded_counts : all_counts;
    ++counts[BitPattern(a) >> 16];
    const double absolute = a;
    const double squared = e * e;
    all_absolute += absolute;
    all_squared += squared;
    non_occluded_absolute += is_non_occluded ? absolute : 0.0;
    non_occluded_squared += is_non_occluded ? squared : 0.0;
    if constexpr (kWithOutliers) {
      const bool is_outlier = IsOutlier(a, g);
      all_outliers += is_outlier;
      non_occluded_outliers += is_outlier && is_non_occluded;
    }
    if constexpr (kWithOutputs) {
      outputs.signed_errors[i] = e;
      const PixelLabel bad = is_non_occluded ? kBadNonOccluded : kBadOccluded;
      for (int t = 0; t < outputs.threshold_count && a > outputs.thresholds[t];
           ++t) {
        outputs.labels[t][i] = bad;
      }
    }
  }
  for (size_t h = 0; h < ErrorOrder::kHalves; ++h) {
    all_counts[h] += non_occluded_counts[h];
  }
  all->evaluated = all_evaluated;
  all->sum_of_absolute_errors = all_absolute;
  all->sum_of_squared_errors = all_squared;
  all->outliers = all_outliers;
  non_occluded->outliers = non_occluded_outliers;
  non_occluded->evaluated = non_occluded_evaluated;
  non_occluded->sum_of_absolute_errors = non_occluded_absolute;
  non_occluded->sum_of_squared_errors = non_occluded_squared;
  lists->front = front;
  lists->back = back;
}

template <bool kWithOutputs>
void RunPass(int32_t width, const MetricOptions& options, size_t pixel_count,
             const float* reconstruction, const float* ground_truth,
             const uint8_t* mask, const PerPixelOutputs& outputs,
             ErrorLists* lists, EvaluationTotals* non_occluded,
             EvaluationTotals* all) {
  if (options.has_outlier_rate) {
    Pass<kWithOutputs, true>(width, options.max_disparity, pixel_count,
                             reconstruction, ground_truth, mask, outputs, lists,
                             non_occluded, all);
  } else {
    Pass<kWithOutputs, false>(width, options.max_disparity, pixel_count,
                              reconstruction, ground_truth, mask, outputs,
                              lists, non_occluded, all);
  }
}

// Every public version: the first `pixel_count` pixels of the maps, with
// covered values bounded by `width`.
void Evaluate(int32_t width, size_t pixel_count, const float* reconstruction,
              const float* ground_truth, const uint8_t* mask,
              const MetricOptions& options, MetricValues* non_occluded,
              MetricValues* all, BadPixelMaps* label_maps,
              SignedErrors* signed_errors, ErrorHistogram* non_occluded_errors,
              ErrorHistogram* all_errors) {
  // Left uninitialized: every slot is written before it is read.
  ErrorLists lists;
  ErrorBuffer owned_errors;
  lists.errors = ErrorRoom(pixel_count, &owned_errors);
  lists.front = 0;
  lists.back = pixel_count;
  EvaluationTotals non_occluded_totals;
  EvaluationTotals all_totals;
  if (label_maps || signed_errors) {
    BadPixelMaps unused_maps;
    SignedErrors unused_errors;
    BadPixelMaps& maps = label_maps ? *label_maps : unused_maps;
    SignedErrors& errors = signed_errors ? *signed_errors : unused_errors;
    PerPixelOutputs outputs;
    outputs.threshold_count = static_cast<int>(options.thresholds.size());
    outputs.thresholds = options.thresholds.data();
    maps.resize(options.thresholds.size());
    for (int t = 0; t < outputs.threshold_count; ++t) {
      maps[t].assign(pixel_count, kGood);
      outputs.labels[t] = maps[t].data();
    }
    errors.assign(pixel_count, 0.0f);
    outputs.signed_errors = errors.data();
    RunPass<true>(width, options, pixel_count, reconstruction, ground_truth,
                  mask, outputs, &lists, &non_occluded_totals, &all_totals);
  } else {
    RunPass<false>(width, options, pixel_count, reconstruction, ground_truth,
                   mask, PerPixelOutputs{}, &lists, &non_occluded_totals,
                   &all_totals);
  }
  float* const errors = lists.errors;
  // Close the gap, so that the all-pixels list is contiguous and begins with
  // the non-occluded one.
  const size_t occluded_count = pixel_count - lists.back;
  std::memmove(errors + lists.front, errors + lists.back,
               occluded_count * sizeof(float));
  PrepareErrorOrder(lists.front, options, &non_occluded_totals,
                    non_occluded_errors);
  PrepareErrorOrder(lists.front + occluded_count, options, &all_totals,
                    all_errors);
  CountLowerHalves(errors, lists.front, lists.front + occluded_count,
                   &non_occluded_totals.order, &all_totals.order);
  FinishBlock(options, &non_occluded_totals, non_occluded, non_occluded_errors);
  FinishBlock(options, &all_totals, all, all_errors);
}

}  // namespace

void EvaluateDisparity(const FloatImageView& reconstruction,
                       const FloatImageView& ground_truth, const uint8_t* mask,
                       const MetricOptions& options, MetricValues* non_occluded,
                       MetricValues* all, BadPixelMaps* label_maps,
                       SignedErrors* signed_errors,
                       ErrorHistogram* non_occluded_errors,
                       ErrorHistogram* all_errors) {
  Evaluate(ground_truth.width,
           static_cast<size_t>(reconstruction.width) * reconstruction.height,
           reconstruction.pixels, ground_truth.pixels, mask, options,
           non_occluded, all, label_maps, signed_errors, non_occluded_errors,
           all_errors);
}
