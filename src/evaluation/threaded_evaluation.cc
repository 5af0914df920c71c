#include "evaluation/threaded_evaluation.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "evaluation/error_order.h"
#include "evaluation/evaluation_totals.h"
#include "evaluation/kept_threads.h"
#include "io/pixel_allocator.h"

namespace {

// The pixels are counted in chunks, about four per thread, of at most this
// many pixels: small enough that the sums can follow close behind.
constexpr size_t kMaxChunkPixels = size_t{1} << 18;

// One range of pixels and what the pass found in it. Its covered pixels'
// absolute errors are at errors[begin, begin + covered), in pixel order; an
// occluded pixel's error has its sign bit set, which an absolute value
// leaves free.
struct Chunk {
  size_t begin = 0;
  size_t end = 0;
  size_t covered = 0;
  size_t covered_non_occluded = 0;
  uint64_t all_evaluated = 0;
  uint64_t non_occluded_evaluated = 0;
  uint64_t all_outliers = 0;
  uint64_t non_occluded_outliers = 0;
  std::atomic<bool> is_counted{false};
  // After the sums: how many errors at the front of the chunk's are left
  // to count by lower bit half.
  size_t kept = 0;
};

// What one thread counts on its own in the pass: the errors by upper bit
// half. Both point into one block for all threads, which each thread clears
// its own part of when it starts.
struct ThreadCounts {
  uint32_t* non_occluded_upper = nullptr;
  uint32_t* other_upper = nullptr;
};

// What the pass reads and where it writes the errors.
struct PassMaps {
  int32_t width = 0;
  const MetricOptions* options = nullptr;
  const float* reconstruction = nullptr;
  const float* ground_truth = nullptr;
  const uint8_t* mask = nullptr;
  float* errors = nullptr;
};

struct Split {
  PassMaps maps;
  std::unique_ptr<Chunk[]> chunks;
  size_t chunk_count = 0;
  std::atomic<size_t> next_chunk{0};
  std::vector<ThreadCounts> threads;
  // The mask's rows that are decoded, when it is decoded during the pass;
  // null when the mask is whole.
  ReadyRows* mask_rows = nullptr;
  EvaluationTotals non_occluded;
  EvaluationTotals all;
  // The caller's, which may ask for more lower-half counts; may be null.
  const ErrorHistogram* non_occluded_errors = nullptr;
  const ErrorHistogram* all_errors = nullptr;
};

// The four sums of the two evaluations.
struct Sums {
  double all_absolute = 0;
  double all_squared = 0;
  double non_occluded_absolute = 0;
  double non_occluded_squared = 0;
};

// The pass of EvaluateDisparity over one chunk. The sums are formed here
// only when `kWithSums` (one thread, one chunk: pixel order is the chunk's
// order); otherwise they follow over the collected errors.
template <bool kWithOutliers, bool kWithSums>
void CountChunk(const PassMaps& maps, Chunk* chunk,
                uint32_t* non_occluded_upper, uint32_t* other_upper,
                Sums* sums) {
  const float max_disparity = maps.options->max_disparity;
  const float bound = static_cast<float>(maps.width);
  float* const errors = maps.errors + chunk->begin;
  size_t covered = 0;
  size_t covered_non_occluded = 0;
  uint64_t all_evaluated = 0;
  uint64_t non_occluded_evaluated = 0;
  uint64_t all_outliers = 0;
  uint64_t non_occluded_outliers = 0;
  // Locals, so that the sums stay in registers.
  double all_absolute = 0;
  double all_squared = 0;
  double non_occluded_absolute = 0;
  double non_occluded_squared = 0;
  for (size_t i = chunk->begin; i < chunk->end; ++i) {
    const float g = maps.ground_truth[i];
    if (!IsEvaluatedTruth(g, max_disparity)) continue;
    const bool is_non_occluded = maps.mask[i] == kNonOccluded;
    ++all_evaluated;
    non_occluded_evaluated += is_non_occluded;
    const float r = maps.reconstruction[i];
    if (!IsCovered(r, bound)) continue;
    const float a = std::fabs(r - g);
    uint32_t* const upper = is_non_occluded ? non_occluded_upper : other_upper;
    ++upper[BitPattern(a) >> 16];
    errors[covered++] = is_non_occluded ? a : -a;
    covered_non_occluded += is_non_occluded;
    if constexpr (kWithSums) {
      // a × a is the float e × e of the one pass: the same product.
      const double absolute = a;
      const double squared = a * a;
      all_absolute += absolute;
      all_squared += squared;
      non_occluded_absolute += is_non_occluded ? absolute : 0.0;
      non_occluded_squared += is_non_occluded ? squared : 0.0;
    }
    if constexpr (kWithOutliers) {
      const bool is_outlier = IsOutlier(a, g);
      all_outliers += is_outlier;
      non_occluded_outliers += is_outlier && is_non_occluded;
    }
  }
  if constexpr (kWithSums) {
    sums->all_absolute = all_absolute;
    sums->all_squared = all_squared;
    sums->non_occluded_absolute = non_occluded_absolute;
    sums->non_occluded_squared = non_occluded_squared;
  }
  chunk->all_outliers = all_outliers;
  chunk->non_occluded_outliers = non_occluded_outliers;
  chunk->covered = covered;
  chunk->covered_non_occluded = covered_non_occluded;
  chunk->all_evaluated = all_evaluated;
  chunk->non_occluded_evaluated = non_occluded_evaluated;
  chunk->is_counted.store(true, std::memory_order_release);
}

// Waits, when the mask is decoded during the pass, until it has the rows of
// `chunk`; false when its read has ended without them.
bool IsMaskReadFor(const Split& split, const Chunk& chunk) {
  if (!split.mask_rows) return true;
  const size_t width = static_cast<size_t>(split.maps.width);
  return WaitForRows(split.mask_rows,
                     static_cast<uint32_t>((chunk.end + width - 1) / width));
}

// Counts chunks not yet taken; false when none is left.
bool CountNextChunk(Split* split, ThreadCounts* counts) {
  if (split->next_chunk.load(std::memory_order_relaxed) >= split->chunk_count) {
    return false;
  }
  const size_t c = split->next_chunk.fetch_add(1);
  if (c >= split->chunk_count) return false;
  Chunk* const chunk = &split->chunks[c];
  if (!IsMaskReadFor(*split, *chunk)) {
    // The mask's read has failed, which voids the pass: its outcome is
    // never used.
    chunk->is_counted.store(true, std::memory_order_release);
    return true;
  }
  if (split->maps.options->has_outlier_rate) {
    CountChunk<true, false>(split->maps, chunk, counts->non_occluded_upper,
                            counts->other_upper, nullptr);
  } else {
    CountChunk<false, false>(split->maps, chunk, counts->non_occluded_upper,
                             counts->other_upper, nullptr);
  }
  return true;
}

// Adds the terms of `count` marked errors to `sums` in their order, as the
// one pass of EvaluateDisparity adds them: 0 to the non-occluded sums for
// an occluded pixel. Kept out of line, so that the sums stay in registers
// (inlined beside a call, GCC keeps them in memory, at a third the speed).
__attribute__((noinline)) void AddInOrder(const float* errors, size_t count,
                                          Sums* sums) {
  double all_absolute = sums->all_absolute;
  double all_squared = sums->all_squared;
  double non_occluded_absolute = sums->non_occluded_absolute;
  double non_occluded_squared = sums->non_occluded_squared;
  for (size_t k = 0; k < count; ++k) {
    const float marked = errors[k];
    const bool is_non_occluded = !std::signbit(marked);
    const float a = std::fabs(marked);
    // a × a is the float e × e of the one pass: the same product.
    const double absolute = a;
    const double squared = a * a;
    all_absolute += absolute;
    all_squared += squared;
    non_occluded_absolute += is_non_occluded ? absolute : 0.0;
    non_occluded_squared += is_non_occluded ? squared : 0.0;
  }
  sums->all_absolute = all_absolute;
  sums->all_squared = all_squared;
  sums->non_occluded_absolute = non_occluded_absolute;
  sums->non_occluded_squared = non_occluded_squared;
}

void SetSums(const Sums& sums, EvaluationTotals* non_occluded,
             EvaluationTotals* all) {
  all->sum_of_absolute_errors = sums.all_absolute;
  all->sum_of_squared_errors = sums.all_squared;
  non_occluded->sum_of_absolute_errors = sums.non_occluded_absolute;
  non_occluded->sum_of_squared_errors = sums.non_occluded_squared;
}

// The sums in pixel order. Double addition is not associative, so they
// cannot be split; they follow the counting threads chunk by chunk,
// reading four bytes per covered pixel, and count a chunk themselves
// rather than wait for one.
void SumInPixelOrder(Split* split, ThreadCounts* counts) {
  Sums sums;
  for (size_t c = 0; c < split->chunk_count; ++c) {
    const Chunk& chunk = split->chunks[c];
    // Asleep while the chunk waits for the mask, which leaves the
    // processor to its decoding.
    if (!chunk.is_counted.load(std::memory_order_acquire)) {
      IsMaskReadFor(*split, chunk);
    }
    while (!chunk.is_counted.load(std::memory_order_acquire)) {
      if (!CountNextChunk(split, counts)) sched_yield();
    }
    AddInOrder(split->maps.errors + chunk.begin, chunk.covered, &sums);
  }
  SetSums(sums, &split->non_occluded, &split->all);
}

// Adds what the threads counted by upper halves into the totals, thread i
// the i-th of `count` slices of the halves: a sum of whole numbers, the
// same in any order.
void RunAddCounts(Split* split, int index, int count) {
  const size_t slice = (ErrorOrder::kHalves + count - 1) / count;
  const size_t begin = std::min(ErrorOrder::kHalves, slice * index);
  const size_t end = std::min(ErrorOrder::kHalves, begin + slice);
  uint32_t* const all_upper = split->all.order.upper_counts.data();
  uint32_t* const non_occluded_upper =
      split->non_occluded.order.upper_counts.data();
  for (const ThreadCounts& counts : split->threads) {
    for (size_t h = begin; h < end; ++h) {
      non_occluded_upper[h] += counts.non_occluded_upper[h];
      all_upper[h] += counts.non_occluded_upper[h] + counts.other_upper[h];
    }
  }
}

// Adds up what the chunks counted, which comes out the same in any order,
// and chooses the groups to count by lower bit half.
void PrepareOrders(Split* split) {
  size_t covered = 0;
  size_t covered_non_occluded = 0;
  for (size_t c = 0; c < split->chunk_count; ++c) {
    const Chunk& chunk = split->chunks[c];
    covered += chunk.covered;
    covered_non_occluded += chunk.covered_non_occluded;
    split->all.evaluated += chunk.all_evaluated;
    split->non_occluded.evaluated += chunk.non_occluded_evaluated;
    split->all.outliers += chunk.all_outliers;
    split->non_occluded.outliers += chunk.non_occluded_outliers;
  }
  PrepareErrorOrder(covered_non_occluded, *split->maps.options,
                    &split->non_occluded, split->non_occluded_errors);
  PrepareErrorOrder(covered, *split->maps.options, &split->all,
                    split->all_errors);
}

// Leaves in chunks not yet taken only the errors that the lower-half
// counts need, which are few unless many errors are alike.
void KeepErrorsToCount(Split* split) {
  for (size_t c; (c = split->next_chunk.fetch_add(1)) < split->chunk_count;) {
    Chunk& chunk = split->chunks[c];
    chunk.kept = KeepMarkedValuesInGroups(
        split->maps.errors + chunk.begin, chunk.covered,
        split->non_occluded.order, split->all.order);
  }
}

void CountLowerHalvesOfChunks(Split* split) {
  for (size_t c = 0; c < split->chunk_count; ++c) {
    const Chunk& chunk = split->chunks[c];
    CountMarkedLowerHalves(split->maps.errors + chunk.begin, chunk.kept,
                           &split->non_occluded.order, &split->all.order);
  }
}

// Runs `run(split, i, count)` once for every i below `count`, on up to
// `count` threads kept between calls, the calling one among them: each
// takes the next i not yet taken, so the i of a helper that is late,
// missing or busy is run by another thread.
void RunForEachIndex(int count, void (*run)(Split*, int, int), Split* split) {
  std::atomic<int> next{0};
  auto work = [&next, count, run, split] {
    for (int i; (i = next.fetch_add(1)) < count;) run(split, i, count);
  };
  RunOnKeptThreads(static_cast<size_t>(count), &work);
}

void RunPass(Split* split, int index, int) {
  ThreadCounts* const counts = &split->threads[index];
  std::fill_n(counts->non_occluded_upper, ErrorOrder::kHalves, 0);
  std::fill_n(counts->other_upper, ErrorOrder::kHalves, 0);
  if (index == 0) {
    SumInPixelOrder(split, counts);
  } else {
    while (CountNextChunk(split, counts)) {
    }
  }
}

void RunKeepErrors(Split* split, int, int) { KeepErrorsToCount(split); }

void CountOnThreads(int threads, Split* split) {
  RunForEachIndex(threads, RunPass, split);
  RunForEachIndex(threads, RunAddCounts, split);
  PrepareOrders(split);
  split->next_chunk = 0;
  RunForEachIndex(threads, RunKeepErrors, split);
  CountLowerHalvesOfChunks(split);
}

// Starts the totals of a pass afresh, keeping the memory of their counts.
void Restart(EvaluationTotals* totals) {
  totals->evaluated = 0;
  totals->outliers = 0;
  ErrorOrder& order = totals->order;
  order.value_count = 0;
  order.upper_counts.assign(ErrorOrder::kHalves, 0);
  order.group_count = 0;
  order.group_of.clear();
  order.lower_counts.clear();
  order.lower_lists.clear();
}

// One thread: a single chunk of every pixel, counted and summed in one
// pass, and then one scan of its errors by lower bit half. Shortening the
// list first would be a scan of its own, which only pays off on threads.
void EvaluateInOnePass(const FloatImageView& reconstruction,
                       const FloatImageView& ground_truth, const uint8_t* mask,
                       const MetricOptions& options, float* errors,
                       MetricValues* non_occluded, MetricValues* all,
                       ErrorHistogram* non_occluded_errors,
                       ErrorHistogram* all_errors) {
  MapPass pass;
  RunMapPass(reconstruction, ground_truth, mask, options, errors, &pass);
  CountMapLowerHalves(options, WantedHalvesOf(non_occluded_errors),
                      WantedHalvesOf(all_errors), &pass);
  FinishBlock(options, &pass.non_occluded, non_occluded, non_occluded_errors);
  FinishBlock(options, &pass.all, all, all_errors);
}

}  // namespace

// The errors are counted straight into the two orders' histograms, the
// occluded ones into that of all pixels, which then gets the others added.
void RunMapPass(const FloatImageView& reconstruction,
                const FloatImageView& ground_truth, const uint8_t* mask,
                const MetricOptions& options, float* errors, MapPass* pass) {
  Restart(&pass->non_occluded);
  Restart(&pass->all);
  const PassMaps maps = {ground_truth.width,  &options, reconstruction.pixels,
                         ground_truth.pixels, mask,     errors};
  Chunk chunk;
  chunk.end = static_cast<size_t>(reconstruction.width) * reconstruction.height;
  uint32_t* const non_occluded_upper =
      pass->non_occluded.order.upper_counts.data();
  uint32_t* const all_upper = pass->all.order.upper_counts.data();
  Sums sums;
  if (options.has_outlier_rate) {
    CountChunk<true, true>(maps, &chunk, non_occluded_upper, all_upper, &sums);
  } else {
    CountChunk<false, true>(maps, &chunk, non_occluded_upper, all_upper, &sums);
  }
  for (size_t h = 0; h < ErrorOrder::kHalves; ++h) {
    all_upper[h] += non_occluded_upper[h];
  }
  pass->errors = errors;
  pass->covered = chunk.covered;
  pass->covered_non_occluded = chunk.covered_non_occluded;
  pass->all.evaluated = chunk.all_evaluated;
  pass->non_occluded.evaluated = chunk.non_occluded_evaluated;
  pass->all.outliers = chunk.all_outliers;
  pass->non_occluded.outliers = chunk.non_occluded_outliers;
  SetSums(sums, &pass->non_occluded, &pass->all);
}

void CountMapLowerHalves(const MetricOptions& options,
                         const std::vector<uint32_t>& non_occluded_halves,
                         const std::vector<uint32_t>& all_halves,
                         MapPass* pass) {
  PrepareErrorOrder(pass->covered_non_occluded, options, &pass->non_occluded,
                    non_occluded_halves);
  PrepareErrorOrder(pass->covered, options, &pass->all, all_halves);
  CountMarkedLowerHalves(pass->errors, pass->covered, &pass->non_occluded.order,
                         &pass->all.order);
}

void EvaluateDisparityOnThreads(const FloatImageView& reconstruction,
                                const FloatImageView& ground_truth,
                                const uint8_t* mask,
                                const MetricOptions& options, int thread_count,
                                MetricValues* non_occluded, MetricValues* all,
                                ErrorHistogram* non_occluded_errors,
                                ErrorHistogram* all_errors, float* scratch,
                                ReadyRows* mask_rows) {
  const size_t pixel_count =
      static_cast<size_t>(reconstruction.width) * reconstruction.height;
  const int wanted = std::min(thread_count, kMaxEvaluationThreads);
  // One thread counts every pixel as one chunk.
  const size_t chunk_pixels =
      wanted <= 1
          ? std::max<size_t>(pixel_count, 1)
          : std::clamp<size_t>(pixel_count / (4 * static_cast<size_t>(wanted)),
                               1, kMaxChunkPixels);
  const size_t chunk_count = (pixel_count + chunk_pixels - 1) / chunk_pixels;
  const int threads =
      static_cast<int>(std::min<size_t>(std::max(wanted, 1), chunk_count));
  if (chunk_count == 0) {
    // No pixel: the values of an empty evaluation, and counts of 0.
    EvaluateDisparity(reconstruction, ground_truth, mask, options, non_occluded,
                      all, nullptr, nullptr, non_occluded_errors, all_errors);
    return;
  }
  // Everything the threads use is allocated here, before any of them
  // starts, so running out of memory ends the call as any allocation does.
  ErrorBuffer owned_errors;
  float* const errors =
      scratch ? scratch : ErrorRoom(pixel_count, &owned_errors);
  if (threads <= 1) {
    // One chunk of every pixel: the whole mask first.
    if (mask_rows &&
        !WaitForRows(mask_rows, static_cast<uint32_t>(ground_truth.height))) {
      return;
    }
    EvaluateInOnePass(reconstruction, ground_truth, mask, options, errors,
                      non_occluded, all, non_occluded_errors, all_errors);
    return;
  }
  Split split;
  split.maps = {ground_truth.width,  &options, reconstruction.pixels,
                ground_truth.pixels, mask,     errors};
  split.non_occluded_errors = non_occluded_errors;
  split.all_errors = all_errors;
  split.chunks.reset(new Chunk[chunk_count]);
  split.chunk_count = chunk_count;
  for (size_t c = 0; c < chunk_count; ++c) {
    split.chunks[c].begin = c * chunk_pixels;
    split.chunks[c].end = std::min(pixel_count, (c + 1) * chunk_pixels);
  }
  split.threads.resize(threads);
  std::vector<uint32_t, PixelAllocator<uint32_t>> thread_counts(
      split.threads.size() * 2 * ErrorOrder::kHalves);
  for (size_t t = 0; t < split.threads.size(); ++t) {
    split.threads[t].non_occluded_upper =
        thread_counts.data() + 2 * t * ErrorOrder::kHalves;
    split.threads[t].other_upper =
        split.threads[t].non_occluded_upper + ErrorOrder::kHalves;
  }
  split.mask_rows = mask_rows;
  CountOnThreads(threads, &split);
  FinishBlock(options, &split.non_occluded, non_occluded, non_occluded_errors);
  FinishBlock(options, &split.all, all, all_errors);
}

int UsefulEvaluationThreads(size_t pixel_count, int wanted) {
  const size_t useful = std::max<size_t>(1, pixel_count / kMinThreadPixels);
  return static_cast<int>(std::min<size_t>(std::max(wanted, 1), useful));
}
