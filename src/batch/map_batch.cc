#include "batch/map_batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "evaluation/error_order.h"
#include "evaluation/evaluation_totals.h"
#include "evaluation/kept_threads.h"
#include "evaluation/threaded_evaluation.h"

namespace {

// A sample's blocks, as the layout of a run without further blocks orders
// them.
constexpr size_t kNonOccluded = 0;
constexpr size_t kAll = 1;
constexpr size_t kBlockCount = 2;

// What the threads share. Each sample's marked errors stay at
// errors + offsets[k], its counts in passes[k], until every sample's pass
// is done: only then are the pooled percentiles' groups known, and each
// sample's errors are counted by lower half in its own groups and in those.
// Then the errors of each pooled group, in all samples together, give the
// entries at its targets.
struct Work {
  const std::vector<MapSample>* samples = nullptr;
  const MetricOptions* options = nullptr;
  float* errors = nullptr;
  std::vector<size_t> offsets;
  std::vector<MapPass>* passes = nullptr;
  // Per sample and block, its errors by span of upper halves (kSpans).
  std::vector<uint64_t> spans;
  std::vector<SceneOutcome>* outcomes = nullptr;
  // Per block, the pool's targets and an entry for each; the pooled groups
  // as (block, group) pairs. A group without the errors its upper counts
  // said sets `is_short`.
  std::vector<BlockPool> pools;
  std::vector<std::vector<float>> entries;
  std::vector<std::pair<size_t, size_t>> groups;
  std::atomic<bool> is_short{false};
  std::atomic<size_t> next_pass{0};
  std::atomic<size_t> next_count{0};
  std::atomic<size_t> next_group{0};
  // Each step ends when its last item is done: the thread that does it
  // runs what needs the whole step, then sets the flag.
  std::mutex mutex;
  std::condition_variable step_ended;
  size_t passes_done = 0;
  size_t counts_done = 0;
  bool has_targets = false;
  bool has_counts = false;
};

// Marks one of `count` items done in `done`; the thread that marks the
// last runs `last`, then sets `is_over` and wakes the others.
template <typename Last>
void MarkDone(size_t count, size_t* done, bool* is_over, Work* work,
              Last last) {
  {
    std::lock_guard<std::mutex> lock(work->mutex);
    if (++*done != count) return;
  }
  last();
  {
    std::lock_guard<std::mutex> lock(work->mutex);
    *is_over = true;
  }
  work->step_ended.notify_all();
}

void WaitFor(const bool* is_over, Work* work) {
  std::unique_lock<std::mutex> lock(work->mutex);
  work->step_ended.wait(lock, [is_over] { return *is_over; });
}

const EvaluationTotals& TotalsOf(const MapPass& pass, size_t block) {
  return block == kNonOccluded ? pass.non_occluded : pass.all;
}

uint64_t* SpansOf(size_t sample, size_t block, Work* work) {
  return work->spans.data() + (sample * kBlockCount + block) * kSpans;
}

// The pooled percentiles' targets, from every sample's upper counts, and
// their groups.
void ChoosePoolTargets(Work* work) {
  const std::vector<MapPass>& passes = *work->passes;
  for (size_t b = 0; b < kBlockCount; ++b) {
    std::vector<EntryUpperCounts> upper_counts;
    BlockPool& pool = work->pools[b];
    for (size_t k = 0; k < work->samples->size(); ++k) {
      const ErrorOrder& order = TotalsOf(passes[k], b).order;
      upper_counts.push_back({order.upper_counts.data(), SpansOf(k, b, work)});
      pool.counts.covered +=
          b == kAll ? passes[k].covered : passes[k].covered_non_occluded;
    }
    ChooseTargetsOfEntries(*work->options, upper_counts, &pool);
    work->entries[b].resize(pool.targets.size());
    for (size_t g = 0; g < pool.halves.size(); ++g) {
      work->groups.push_back({b, g});
    }
  }
}

void CountSample(size_t k, Work* work) {
  const MapSample& sample = (*work->samples)[k];
  MapPass& pass = (*work->passes)[k];
  CountMapLowerHalves(*work->options, work->pools[kNonOccluded].halves,
                      work->pools[kAll].halves, &pass);
  SceneOutcome& outcome = (*work->outcomes)[k];
  outcome.is_evaluated = true;
  outcome.width = sample.reconstruction.width;
  outcome.height = sample.reconstruction.height;
  outcome.blocks.resize(kBlockCount);
  outcome.counts.resize(kBlockCount);
  for (size_t b = 0; b < kBlockCount; ++b) {
    FillMetricValues(TotalsOf(pass, b), *work->options, &outcome.blocks[b],
                     &outcome.counts[b]);
  }
}

// The entry at `rank` (below their number) of `lows`, whose counts by high
// byte are `by_high`: the high byte from the counts, then a selection among
// the few lows of that byte, in `scratch`.
uint16_t LowAtRank(const std::vector<uint16_t>& lows, const uint32_t* by_high,
                   size_t rank, std::vector<uint16_t>* scratch) {
  size_t below = 0;
  uint32_t high = 0;
  while (below + by_high[high] <= rank) below += by_high[high++];
  scratch->clear();
  for (const uint16_t low : lows) {
    if ((low >> 8) == high) scratch->push_back(low);
  }
  const auto entry =
      scratch->begin() + static_cast<std::ptrdiff_t>(rank - below);
  std::nth_element(scratch->begin(), entry, scratch->end());
  return *entry;
}

// The entries at the targets of pooled group `task`, from the lower halves
// of its errors in every sample: the one at each target's rank among them,
// less the errors of the groups below.
void FindGroupEntries(size_t task, Work* work) {
  const auto [b, g] = work->groups[task];
  const BlockPool& pool = work->pools[b];
  const uint32_t half = pool.halves[g];
  std::vector<uint16_t> lows;
  for (const MapPass& pass : *work->passes) {
    AppendLowerHalves(TotalsOf(pass, b).order, half, &lows);
  }
  uint32_t by_high[256] = {};
  for (const uint16_t low : lows) ++by_high[low >> 8];
  std::vector<uint16_t> scratch;
  for (size_t t = 0; t < pool.targets.size(); ++t) {
    const PoolTarget& target = pool.targets[t];
    if (target.half != half) continue;
    const size_t rank = target.rank - target.below;
    if (rank >= lows.size()) {
      work->is_short = true;
      return;
    }
    const uint32_t bits =
        (half << 16) | LowAtRank(lows, by_high, rank, &scratch);
    std::memcpy(&work->entries[b][t], &bits, sizeof(float));
  }
}

// A thread's part, in three steps, each on items not yet taken: the passes
// over the samples; once all are done (the thread that ends the last
// chooses the pooled targets), the samples' counts by lower half; once all
// are done, the pooled groups' entries. No thread waits for another to
// start, so one that cannot be started leaves its share to the others.
void EvaluateSamples(Work* work) {
  const std::vector<MapSample>& samples = *work->samples;
  const size_t count = samples.size();
  for (size_t k; (k = work->next_pass.fetch_add(1)) < count;) {
    const MapSample& sample = samples[k];
    RunMapPass(sample.reconstruction, sample.ground_truth, sample.mask,
               *work->options, work->errors + work->offsets[k],
               &(*work->passes)[k]);
    // Added up here, while the counts are in this thread's cache.
    for (size_t b = 0; b < kBlockCount; ++b) {
      CountSpans(TotalsOf((*work->passes)[k], b).order.upper_counts.data(),
                 SpansOf(k, b, work));
    }
    MarkDone(count, &work->passes_done, &work->has_targets, work,
             [work] { ChoosePoolTargets(work); });
  }
  WaitFor(&work->has_targets, work);
  for (size_t k; (k = work->next_count.fetch_add(1)) < count;) {
    CountSample(k, work);
    MarkDone(count, &work->counts_done, &work->has_counts, work, [] {});
  }
  WaitFor(&work->has_counts, work);
  for (size_t g; (g = work->next_group.fetch_add(1)) < work->groups.size();) {
    FindGroupEntries(g, work);
  }
}

}  // namespace

bool EvaluateMapBatch(const std::vector<MapSample>& samples,
                      const MetricOptions& options, int threads,
                      MapBatch* batch) {
  batch->outcomes.assign(samples.size(), SceneOutcome());
  batch->pooled = PooledMeans();
  if (samples.empty()) {
    batch->means = ComputeWeightedMeans({}, batch->outcomes);
    return true;
  }
  // Each sample's counts, kept for the calling thread's next call.
  thread_local std::vector<MapPass> kept_passes;
  kept_passes.resize(samples.size());
  Work work;
  work.samples = &samples;
  work.options = &options;
  work.passes = &kept_passes;
  work.outcomes = &batch->outcomes;
  work.pools.resize(kBlockCount);
  work.entries.resize(kBlockCount);
  work.spans.resize(samples.size() * kBlockCount * kSpans);
  size_t total = 0;
  for (const MapSample& sample : samples) {
    work.offsets.push_back(total);
    total += static_cast<size_t>(sample.reconstruction.width) *
             sample.reconstruction.height;
  }
  work.errors = KeptErrorBuffer(std::max<size_t>(total, 1), KeptErrors::kBatch);
  auto evaluate = [&work] { EvaluateSamples(&work); };
  RunOnKeptThreads(
      std::min(static_cast<size_t>(std::max(1, threads)), samples.size()),
      &evaluate);
  batch->means = ComputeWeightedMeans(std::vector<BatchScene>(samples.size()),
                                      batch->outcomes);
  for (size_t b = 0; b < kBlockCount; ++b) {
    work.pools[b].counts = BlockCounts();
    for (const SceneOutcome& outcome : batch->outcomes) {
      AddBlockCounts(outcome.counts[b], &work.pools[b].counts);
    }
  }
  if (work.is_short) return false;
  batch->pooled = PooledMeansOfEntries(work.pools, work.entries, options);
  return true;
}
