#include "evaluation/disparity_evaluation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "evaluation/percentile_selection.h"

namespace {

constexpr uint8_t kNonOccluded = 255;

// Counts and sums of one evaluation, gathered in the pass.
struct Totals {
  uint64_t evaluated = 0;
  uint64_t bad[kThresholdCount] = {0, 0, 0, 0};
  double sum_of_absolute_errors = 0;
  double sum_of_squared_errors = 0;
};

// The absolute errors of the covered pixels. Those of non-occluded pixels
// grow from the front, the others from the back, so one buffer holds the
// lists of both evaluations: the non-occluded list is the front part, the
// all-pixels list both parts.
struct ErrorLists {
  std::unique_ptr<float[]> errors;
  size_t front = 0;  // end of the non-occluded part
  size_t back = 0;   // start of the other part
};

struct PerPixelOutputs {
  PixelLabel* labels[kThresholdCount];
  float* signed_errors;
};

// The pass over the pixels. Sums are kept per evaluation in pixel order, as
// separate passes would form them: adding 0 for a pixel that does not count
// leaves a sum of non-negative terms exactly as it was.
template <bool kWithOutputs>
void Pass(int32_t width, const std::vector<float>& reconstruction,
          const std::vector<float>& ground_truth,
          const std::vector<uint8_t>& mask, const PerPixelOutputs& outputs,
          ErrorLists* lists, Totals* non_occluded, Totals* all) {
  const float upper_bound = static_cast<float>(width);
  const float lower_bound = -upper_bound;
  float* const errors = lists->errors.get();
  size_t front = lists->front;
  size_t back = lists->back;
  const size_t pixel_count = reconstruction.size();
  for (size_t i = 0; i < pixel_count; ++i) {
    const float g = ground_truth[i];
    if (!std::isfinite(g)) {
      if constexpr (kWithOutputs) {
        for (PixelLabel* map : outputs.labels) map[i] = kExcluded;
      }
      continue;
    }
    const bool is_non_occluded = mask[i] == kNonOccluded;
    ++all->evaluated;
    non_occluded->evaluated += is_non_occluded;
    const float r = reconstruction[i];
    if (!std::isfinite(r) || r > upper_bound || r < lower_bound) continue;
    const float e = r - g;
    const float a = std::fabs(e);
    // Both ends get the value; only the end it belongs to moves on. There is
    // always a free slot, as no pixel adds more than one error.
    errors[front] = a;
    errors[back - 1] = a;
    front += is_non_occluded;
    back -= !is_non_occluded;
    const double absolute = a;
    const double squared = e * e;
    all->sum_of_absolute_errors += absolute;
    all->sum_of_squared_errors += squared;
    non_occluded->sum_of_absolute_errors += is_non_occluded ? absolute : 0.0;
    non_occluded->sum_of_squared_errors += is_non_occluded ? squared : 0.0;
    for (int t = 0; t < kThresholdCount; ++t) {
      const bool is_bad = a > kBadPixelThresholds[t];
      all->bad[t] += is_bad;
      non_occluded->bad[t] += is_bad && is_non_occluded;
    }
    if constexpr (kWithOutputs) {
      outputs.signed_errors[i] = e;
      const PixelLabel bad = is_non_occluded ? kBadNonOccluded : kBadOccluded;
      for (int t = 0; t < kThresholdCount && a > kBadPixelThresholds[t]; ++t) {
        outputs.labels[t][i] = bad;
      }
    }
  }
  lists->front = front;
  lists->back = back;
}

// The entry at `fraction` of the way through the ascending order has the
// index floor(float(n) × fraction), computed in single precision.
size_t PercentileIndex(size_t n, float fraction) {
  return static_cast<size_t>(std::floor(static_cast<float>(n) * fraction));
}

void FillResult(const Totals& totals, const float* errors, size_t n,
                EvaluationResult* result) {
  result->coverage =
      n == totals.evaluated
          ? 1.0
          : static_cast<double>(n) / static_cast<double>(totals.evaluated);
  double* const bad_fields[kThresholdCount] = {
      &result->bad_0_5, &result->bad_1_0, &result->bad_2_0, &result->bad_4_0};
  if (n == 0) {
    const double infinity = std::numeric_limits<double>::infinity();
    for (double* field : bad_fields) *field = 1;
    result->avgerr = result->rms = infinity;
    result->a50 = result->a90 = result->a95 = result->a99 = infinity;
    return;
  }
  for (int t = 0; t < kThresholdCount; ++t) {
    *bad_fields[t] = static_cast<double>(totals.bad[t]) / n;
  }
  result->avgerr = totals.sum_of_absolute_errors / n;
  // The mean square is narrowed to float and its root taken in float.
  const float mean_square =
      static_cast<float>(totals.sum_of_squared_errors / n);
  result->rms = std::sqrt(mean_square);
  const float kFractions[] = {0.5f, 0.9f, 0.95f, 0.99f};
  size_t ranks[4];
  for (int q = 0; q < 4; ++q) ranks[q] = PercentileIndex(n, kFractions[q]);
  float entries[4];
  SelectAscendingEntries(errors, n, ranks, 4, entries);
  result->a50 = entries[0];
  result->a90 = entries[1];
  result->a95 = entries[2];
  result->a99 = entries[3];
}

}  // namespace

void EvaluateDisparity(int32_t width, int32_t height,
                       const std::vector<float>& reconstruction,
                       const std::vector<float>& ground_truth,
                       const std::vector<uint8_t>& mask,
                       EvaluationResult* non_occluded, EvaluationResult* all,
                       BadPixelMaps* label_maps, SignedErrors* signed_errors) {
  const size_t pixel_count = reconstruction.size();
  const size_t capacity =
      std::max(pixel_count, static_cast<size_t>(std::max(width, 0)) *
                                static_cast<size_t>(std::max(height, 0)));
  // Left uninitialized: every slot is written before it is read.
  ErrorLists lists{std::unique_ptr<float[]>(new float[capacity]), 0, capacity};
  Totals non_occluded_totals;
  Totals all_totals;
  if (label_maps || signed_errors) {
    BadPixelMaps unused_maps;
    SignedErrors unused_errors;
    BadPixelMaps& maps = label_maps ? *label_maps : unused_maps;
    SignedErrors& errors = signed_errors ? *signed_errors : unused_errors;
    PerPixelOutputs outputs;
    for (int t = 0; t < kThresholdCount; ++t) {
      maps[t].assign(pixel_count, kGood);
      outputs.labels[t] = maps[t].data();
    }
    errors.assign(pixel_count, 0.0f);
    outputs.signed_errors = errors.data();
    Pass<true>(width, reconstruction, ground_truth, mask, outputs, &lists,
               &non_occluded_totals, &all_totals);
  } else {
    Pass<false>(width, reconstruction, ground_truth, mask, PerPixelOutputs{},
                &lists, &non_occluded_totals, &all_totals);
  }
  float* const errors = lists.errors.get();
  FillResult(non_occluded_totals, errors, lists.front, non_occluded);
  // Close the gap so that the all-pixels list is contiguous.
  const size_t occluded_count = capacity - lists.back;
  std::memmove(errors + lists.front, errors + lists.back,
               occluded_count * sizeof(float));
  FillResult(all_totals, errors, lists.front + occluded_count, all);
}
