#include "evaluation/disparity_evaluation.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "evaluation/error_order.h"

namespace {

constexpr uint8_t kNonOccluded = 255;
constexpr int kPercentileCount = 4;
constexpr float kPercentileFractions[kPercentileCount] = {0.5f, 0.9f, 0.95f,
                                                          0.99f};

// Counts and sums of one evaluation, gathered in the pass. The absolute
// errors themselves are counted in `order` by their upper bit halves, which
// later gives the bad counts and the percentiles.
struct Totals {
  uint64_t evaluated = 0;
  double sum_of_absolute_errors = 0;
  double sum_of_squared_errors = 0;
  ErrorOrder order;
};

// Room for `count` floats, left uninitialized. The buffer is as large as a
// map and is written once from end to end, so it asks for huge pages, which
// spares the kernel most of its page faults. Running out of memory here
// ends the run like any other allocation.
constexpr std::align_val_t kHugePage{size_t{2} << 20};

struct AlignedDelete {
  void operator()(float* errors) const { ::operator delete(errors, kHugePage); }
};

float* AllocateErrors(size_t count) {
  const size_t page = static_cast<size_t>(kHugePage);
  const size_t bytes =
      std::max<size_t>(1, (count * sizeof(float) + page - 1) / page) * page;
  void* memory = ::operator new(bytes, kHugePage);
  madvise(memory, bytes, MADV_HUGEPAGE);
  return static_cast<float*>(memory);
}

// The absolute errors of the covered pixels. Those of non-occluded pixels
// grow from the front, the others from the back, so one buffer holds the
// lists of both evaluations: the non-occluded list is the front part, the
// all-pixels list both parts.
struct ErrorLists {
  std::unique_ptr<float, AlignedDelete> errors;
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
    ++all_evaluated;
    non_occluded_evaluated += is_non_occluded;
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
    if constexpr (kWithOutputs) {
      outputs.signed_errors[i] = e;
      const PixelLabel bad = is_non_occluded ? kBadNonOccluded : kBadOccluded;
      for (int t = 0; t < kThresholdCount && a > kBadPixelThresholds[t]; ++t) {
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
  non_occluded->evaluated = non_occluded_evaluated;
  non_occluded->sum_of_absolute_errors = non_occluded_absolute;
  non_occluded->sum_of_squared_errors = non_occluded_squared;
  lists->front = front;
  lists->back = back;
}

// The entry at `fraction` of the way through the ascending order has the
// index floor(float(n) × fraction), computed in single precision.
size_t PercentileIndex(size_t n, float fraction) {
  return static_cast<size_t>(std::floor(static_cast<float>(n) * fraction));
}

// Chooses what the lower bit halves of one evaluation's errors must be
// counted for: its percentile ranks and its thresholds.
void PrepareCounts(size_t n, Totals* totals) {
  totals->order.value_count = n;
  if (n == 0) return;
  size_t ranks[kPercentileCount];
  for (int q = 0; q < kPercentileCount; ++q) {
    ranks[q] = PercentileIndex(n, kPercentileFractions[q]);
  }
  PrepareLowerCounts(ranks, kPercentileCount, kBadPixelThresholds,
                     kThresholdCount, &totals->order);
}

void FillResult(const Totals& totals, EvaluationResult* result) {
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

}  // namespace

void EvaluateDisparity(const FloatImage& reconstruction,
                       const FloatImage& ground_truth, const GrayImage& mask,
                       EvaluationResult* non_occluded, EvaluationResult* all,
                       BadPixelMaps* label_maps, SignedErrors* signed_errors) {
  const int32_t width = ground_truth.width;
  const size_t pixel_count = reconstruction.pixels.size();
  // Left uninitialized: every slot is written before it is read.
  ErrorLists lists;
  lists.errors.reset(AllocateErrors(pixel_count));
  lists.front = 0;
  lists.back = pixel_count;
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
    Pass<true>(width, reconstruction.pixels, ground_truth.pixels, mask, outputs,
               &lists, &non_occluded_totals, &all_totals);
  } else {
    Pass<false>(width, reconstruction.pixels, ground_truth.pixels, mask,
                PerPixelOutputs{}, &lists, &non_occluded_totals, &all_totals);
  }
  float* const errors = lists.errors.get();
  // Close the gap, so that the all-pixels list is contiguous and begins with
  // the non-occluded one.
  const size_t occluded_count = pixel_count - lists.back;
  std::memmove(errors + lists.front, errors + lists.back,
               occluded_count * sizeof(float));
  PrepareCounts(lists.front, &non_occluded_totals);
  PrepareCounts(lists.front + occluded_count, &all_totals);
  CountLowerHalves(errors, lists.front, lists.front + occluded_count,
                   &non_occluded_totals.order, &all_totals.order);
  FillResult(non_occluded_totals, non_occluded);
  FillResult(all_totals, all);
}
