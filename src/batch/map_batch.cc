#include "batch/map_batch.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "evaluation/error_order.h"
#include "evaluation/evaluation_totals.h"
#include "evaluation/threaded_evaluation.h"

namespace {

constexpr size_t kHalves = ErrorOrder::kHalves;
constexpr uint32_t kSignBit = 0x80000000;
constexpr uint32_t kLowerMask = 0xFFFF;

// A sample's blocks, as the layout of a run without further blocks orders
// them.
constexpr size_t kNonOccluded = 0;
constexpr size_t kAll = 1;
constexpr size_t kBlockCount = 2;

// What the threads share. Each sample's marked errors (see
// EvaluateDisparityOnThreads) stay at errors + offsets[k] until those in
// the pooled percentiles' groups are moved to its front.
struct Work {
  const std::vector<MapSample>* samples = nullptr;
  const MetricOptions* options = nullptr;
  float* errors = nullptr;
  std::vector<size_t> offsets;
  std::vector<SceneOutcome>* outcomes = nullptr;
  std::atomic<size_t> next{0};
  std::mutex mutex;
  // Per thread and block, the errors of its samples by upper half; then per
  // block those of every sample, added up by ranges of upper halves on all
  // threads (whole numbers, so in any order).
  std::vector<std::vector<std::vector<uint64_t>>> thread_upper_counts;
  std::vector<std::vector<uint64_t>> upper_counts;
  // For the second count: per block, the group of each upper half among
  // its pool's halves, or -1; a bit per upper half in a group of either
  // block; and per sample, how many of its errors, at the front of its
  // own, fall in those groups.
  std::vector<std::vector<int8_t>> group_of;
  std::vector<uint64_t> wanted;
  std::vector<size_t> kept;
};

void EvaluateSample(size_t k, Work* work,
                    std::vector<std::vector<uint64_t>>* upper_counts) {
  const MapSample& sample = (*work->samples)[k];
  SceneOutcome& outcome = (*work->outcomes)[k];
  MetricValues non_occluded;
  MetricValues all;
  ErrorHistogram errors[kBlockCount];
  // One thread: its scratch then holds the sample's errors in pixel order.
  EvaluateDisparityOnThreads(sample.reconstruction, sample.ground_truth,
                             sample.mask, *work->options, 1, &non_occluded,
                             &all, &errors[kNonOccluded], &errors[kAll],
                             work->errors + work->offsets[k]);
  outcome.is_evaluated = true;
  outcome.width = sample.reconstruction.width;
  outcome.height = sample.reconstruction.height;
  outcome.blocks = {std::move(non_occluded), std::move(all)};
  for (size_t b = 0; b < kBlockCount; ++b) {
    outcome.counts.push_back(errors[b].counts);
    uint64_t* const sum = (*upper_counts)[b].data();
    const uint32_t* const counts = errors[b].upper_counts.data();
    for (size_t h = 0; h < kHalves; ++h) sum[h] += counts[h];
  }
}

void EvaluateSamples(Work* work) {
  std::vector<std::vector<uint64_t>> upper_counts(
      kBlockCount, std::vector<uint64_t>(kHalves, 0));
  for (size_t k; (k = work->next.fetch_add(1)) < work->samples->size();) {
    EvaluateSample(k, work, &upper_counts);
  }
  std::lock_guard<std::mutex> lock(work->mutex);
  work->thread_upper_counts.push_back(std::move(upper_counts));
}

constexpr size_t kHalvesPerRange = 4096;

void AddUpperCounts(Work* work) {
  const auto& parts = work->thread_upper_counts;
  for (size_t r; (r = work->next.fetch_add(1)) < kHalves / kHalvesPerRange;) {
    for (size_t b = 0; b < kBlockCount; ++b) {
      uint64_t* const sum = work->upper_counts[b].data();
      for (const std::vector<std::vector<uint64_t>>& part : parts) {
        const uint64_t* const counts = part[b].data();
        for (size_t h = r * kHalvesPerRange; h < (r + 1) * kHalvesPerRange;
             ++h) {
          sum[h] += counts[h];
        }
      }
    }
  }
}

// Moves those of a sample's `count` marked errors whose upper half is
// wanted (a bit per upper half, in a table small enough for the first-level
// cache) to the front, and returns their number. Few errors are wanted, so
// the scan neither branches nor allocates.
size_t KeepWantedErrors(const uint64_t* wanted, size_t count, float* errors) {
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t half = (BitPattern(errors[i]) & ~kSignBit) >> 16;
    errors[kept] = errors[i];
    kept += (wanted[half >> 6] >> (half & 63)) & 1;
  }
  return kept;
}

void KeepSamplesErrors(Work* work) {
  const uint64_t* const wanted = work->wanted.data();
  const size_t count = work->samples->size();
  for (size_t taken; (taken = work->next.fetch_add(1)) < count;) {
    // The last samples first, whose errors are the likeliest to be still
    // in a cache.
    const size_t k = count - 1 - taken;
    work->kept[k] =
        KeepWantedErrors(wanted, (*work->outcomes)[k].counts[kAll].covered,
                         work->errors + work->offsets[k]);
  }
}

// The entry at each target of each block's pool, from the kept errors:
// the lower halves of those of the target's group (every error for the
// all-pixels block, an unmarked, non-occluded one for the other as well),
// and the one at the target's rank among them, less the errors of the
// groups below. Few errors are kept, so a selection finds it sooner than
// counts of every lower half would. False when a group holds fewer errors
// than its upper count said, which only a change of the maps while they
// were read brings about.
bool FindKeptEntries(const Work& work, const std::vector<BlockPool>& pools,
                     std::vector<std::vector<float>>* entries) {
  std::vector<std::vector<std::vector<uint16_t>>> lows(kBlockCount);
  for (size_t b = 0; b < kBlockCount; ++b) {
    lows[b].resize(pools[b].halves.size());
  }
  for (size_t k = 0; k < work.kept.size(); ++k) {
    const float* const errors = work.errors + work.offsets[k];
    for (size_t i = 0; i < work.kept[k]; ++i) {
      const uint32_t marked = BitPattern(errors[i]);
      const uint32_t bits = marked & ~kSignBit;
      const uint16_t low = static_cast<uint16_t>(bits & kLowerMask);
      const int all_group = work.group_of[kAll][bits >> 16];
      if (all_group >= 0) lows[kAll][all_group].push_back(low);
      if (marked & kSignBit) continue;
      const int group = work.group_of[kNonOccluded][bits >> 16];
      if (group >= 0) lows[kNonOccluded][group].push_back(low);
    }
  }
  entries->assign(kBlockCount, std::vector<float>());
  for (size_t b = 0; b < kBlockCount; ++b) {
    for (const PoolTarget& target : pools[b].targets) {
      std::vector<uint16_t>& group = lows[b][work.group_of[b][target.half]];
      const size_t rank = target.rank - target.below;
      if (rank >= group.size()) return false;
      std::nth_element(group.begin(), group.begin() + rank, group.end());
      const uint32_t bits = (target.half << 16) | group[rank];
      float entry;
      std::memcpy(&entry, &bits, sizeof(entry));
      (*entries)[b].push_back(entry);
    }
  }
  return true;
}

// Runs `run` on up to `threads` threads, the calling one among them, but
// on no more threads than there are samples.
void RunOnThreads(int threads, void (*run)(Work*), Work* work) {
  work->next = 0;
  const size_t count = std::min(static_cast<size_t>(std::max(1, threads)),
                                work->samples->size());
  struct Task {
    void (*run)(Work*);
    Work* work;
  } task{run, work};
  auto start = [](void* argument) -> void* {
    const Task* const own = static_cast<const Task*>(argument);
    own->run(own->work);
    return nullptr;
  };
  std::vector<pthread_t> helpers;
  for (size_t t = 1; t < count; ++t) {
    pthread_t helper;
    if (pthread_create(&helper, nullptr, start, &task) == 0) {
      helpers.push_back(helper);
    }
  }
  run(work);
  for (pthread_t helper : helpers) pthread_join(helper, nullptr);
}

}  // namespace

bool EvaluateMapBatch(const std::vector<MapSample>& samples,
                      const MetricOptions& options, int threads,
                      MapBatch* batch) {
  batch->outcomes.assign(samples.size(), SceneOutcome());
  Work work;
  work.samples = &samples;
  work.options = &options;
  work.outcomes = &batch->outcomes;
  size_t total = 0;
  for (const MapSample& sample : samples) {
    work.offsets.push_back(total);
    total += static_cast<size_t>(sample.reconstruction.width) *
             sample.reconstruction.height;
  }
  work.errors = KeptErrorBuffer(std::max<size_t>(total, 1), KeptErrors::kBatch);
  RunOnThreads(threads, EvaluateSamples, &work);
  if (work.thread_upper_counts.size() == 1) {
    work.upper_counts = std::move(work.thread_upper_counts[0]);
  } else {
    work.upper_counts.assign(kBlockCount, std::vector<uint64_t>(kHalves, 0));
    RunOnThreads(threads, AddUpperCounts, &work);
  }
  std::vector<BlockPool> pools(kBlockCount);
  for (const SceneOutcome& outcome : batch->outcomes) {
    for (size_t b = 0; b < kBlockCount; ++b) {
      AddBlockCounts(outcome.counts[b], &pools[b].counts);
    }
  }
  work.group_of.assign(kBlockCount, std::vector<int8_t>(kHalves, -1));
  work.wanted.assign(kHalves / 64, 0);
  for (size_t b = 0; b < kBlockCount; ++b) {
    ChooseTargets(options, work.upper_counts[b], &pools[b], false);
    for (size_t g = 0; g < pools[b].halves.size(); ++g) {
      const uint32_t half = pools[b].halves[g];
      work.group_of[b][half] = static_cast<int8_t>(g);
      work.wanted[half >> 6] |= uint64_t{1} << (half & 63);
    }
  }
  work.kept.assign(samples.size(), 0);
  RunOnThreads(threads, KeepSamplesErrors, &work);
  std::vector<std::vector<float>> entries;
  const bool is_found = FindKeptEntries(work, pools, &entries);
  batch->means = ComputeWeightedMeans(std::vector<BatchScene>(samples.size()),
                                      batch->outcomes);
  if (samples.empty()) return true;
  if (!is_found) return false;
  batch->pooled = PooledMeansOfEntries(pools, entries, options);
  return true;
}
