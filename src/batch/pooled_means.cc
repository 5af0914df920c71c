/*
 * Pools the pixels of each method's scenes and forms means and percentiles as if they were one
 * image. Counts and sums add up directly, but a percentile needs the error at a rank. That is
 * found in two steps: counts by the upper 16 bits of the float's pattern show which group holds
 * the rank, then that group alone is resolved further. The second step uses either another read of
 * the scenes on several threads or errors kept in memory. Targets must be chosen before it, and
 * both steps must see the same errors.
 */
#include "batch/pooled_means.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include "evaluation/error_order.h"
#include "evaluation/thread_start.h"
#include "scene/scene_blocks.h"
#include "scene/scene_run.h"

namespace {

constexpr size_t kHalves = ErrorOrder::kHalves;

constexpr char kSecondReadFailed[] =
    "Cannot read the scene a second time for the pooled means: ";
constexpr char kChangedBetweenReads[] =
    "The scene's files changed between its two reads for the pooled means.";

// The weight only decides whether a scene is pooled. It scales nothing afterwards, since every
// pixel counts alike.
bool TakesPart(const BatchScene& scene, const SceneOutcome& outcome) {
  return outcome.is_evaluated && scene.weight > 0;
}

// The sums are compared by their bits, so a repeated read matches even when a sum is NaN, which ==
// would call different, and the smallest change in a sum still shows.
bool IsSame(const BlockCounts& a, const BlockCounts& b) {
  return a.pixels == b.pixels && a.covered == b.covered && a.bad == b.bad &&
         a.outliers == b.outliers &&
         std::memcmp(&a.sum_of_absolute_errors, &b.sum_of_absolute_errors,
                     sizeof(double)) == 0 &&
         std::memcmp(&a.sum_of_squared_errors, &b.sum_of_squared_errors,
                     sizeof(double)) == 0;
}

// The second read's shared state: the entries to read, each method's
// block pools and the failures.
struct SecondRead {
  const std::vector<BatchScene>* scenes = nullptr;
  const std::vector<SceneOutcome>* outcomes = nullptr;
  const BatchOptions* options = nullptr;
  // Indices into `scenes` of those that take part. `next` is a position in this list, not a scene
  // index.
  std::vector<size_t> entries;
  // The method of every scene, indexed by scene and not by position in `entries`.
  std::vector<size_t> methods;
  // Indexed by method, then by block. The threads read `halves` without the lock, as it no longer
  // changes by then, but add to `lower_counts` only while holding `mutex`.
  std::vector<std::vector<BlockPool>>* pools = nullptr;
  std::atomic<size_t> next{0};
  std::mutex mutex;
  // The scene index comes first, so that sorting puts the failures in scene order.
  std::vector<std::pair<size_t, std::string>> failures;
};

// Reads entry `i` again and adds the lower-half counts of its errors in
// the wanted groups to its method's pools.
void ReadAgain(size_t i, SceneEvaluation* evaluation, SecondRead* read) {
  const BatchScene& scene = (*read->scenes)[i];
  std::vector<BlockPool>& pools = (*read->pools)[read->methods[i]];
  SceneRequest request = SceneRequestOf(scene, *read->options);
  request.images.has_directory = false;
  // One list per block, in block order, so that wanted_lower_counts[k] of a block belongs to
  // halves[k] of its pool.
  for (const BlockPool& pool : pools) {
    request.wanted_halves.push_back(pool.halves);
  }
  std::string message;
  std::string failure;
  if (EvaluateSceneInputs(request, evaluation, &message) !=
      SceneFailure::kNone) {
    failure = kSecondReadFailed + message;
  } else {
    // The targets were chosen from the first read's counts. If a block's totals differ now, the
    // ranks no longer fit, so the scene is refused before anything of it reaches the pools.
    const std::vector<BlockCounts>& first = (*read->outcomes)[i].counts;
    for (size_t b = 0; b < pools.size() && failure.empty(); ++b) {
      if (b >= evaluation->block_errors.size() ||
          !IsSame(first[b], evaluation->block_errors[b].counts)) {
        failure = kChangedBetweenReads;
      }
    }
  }
  // The slow evaluation is done by now; the lock covers only the merging, so the threads wait on
  // each other briefly.
  std::lock_guard<std::mutex> lock(read->mutex);
  if (!failure.empty()) {
    read->failures.push_back({i, failure});
    return;
  }
  for (size_t b = 0; b < pools.size(); ++b) {
    const ErrorHistogram& errors = evaluation->block_errors[b];
    for (size_t k = 0; k < pools[b].halves.size(); ++k) {
      std::vector<uint64_t>& sum = pools[b].lower_counts[k];
      const std::vector<uint32_t>& counts = errors.wanted_lower_counts[k];
      for (size_t low = 0; low < kHalves; ++low) sum[low] += counts[low];
    }
  }
}

// Reads every entry of `read` again on up to `jobs` threads; a thread
// that cannot be started leaves its share to the others.
void RunSecondRead(int jobs, SecondRead* read) {
  auto read_entries = [read] {
    SceneEvaluation evaluation;
    // fetch_add hands each position to one thread, so no scene is added twice. The thread's one
    // SceneEvaluation is used again for each scene it takes.
    for (size_t k; (k = read->next.fetch_add(1)) < read->entries.size();) {
      ReadAgain(read->entries[k], &evaluation, read);
    }
  };
  // The maximum is taken before the cast, since a negative number would become a huge size_t. A
  // `jobs` of -2 gives one thread, and 8 jobs for 3 entries give three.
  RunOnThreads(
      std::min(static_cast<size_t>(std::max(1, jobs)), read->entries.size()),
      &read_entries);
}

// The entry at each target, from the counts of its group; false when they
// do not hold it.
bool FindEntries(const BlockPool& pool, std::vector<float>* entries) {
  entries->clear();
  for (const PoolTarget& target : pool.targets) {
    const size_t k =
        std::find(pool.halves.begin(), pool.halves.end(), target.half) -
        pool.halves.begin();
    const std::vector<uint64_t>& lower = pool.lower_counts[k];
    // Starts from the errors in lower groups. With below 3, rank 5 and lower counts 1, 0, 2 the
    // running total goes 4, 4, 6; the last is the first above 5, so low is 2.
    uint64_t below = target.below;
    uint32_t low = 0;
    while (low < kHalves && below + lower[low] <= target.rank) {
      below += lower[low++];
    }
    // The group ran out before the rank was reached, so its counts cannot belong to this target.
    if (low == kHalves) return false;
    // Joining the halves restores the exact error, not an approximation: half 0x3F80 with low 0 is
    // 1.0f.
    const uint32_t bits = (target.half << 16) | low;
    float entry;
    std::memcpy(&entry, &bits, sizeof(entry));
    entries->push_back(entry);
  }
  return true;
}

// The number of errors in span `span` of `upper_counts`.
template <typename Count>
uint64_t SpanSum(const Count* upper_counts, size_t span) {
  uint64_t count = 0;
  for (uint32_t i = 0; i < kHalvesPerSpan; ++i) {
    count += upper_counts[span * kHalvesPerSpan + i];
  }
  return count;
}

// The targets of `pool`, whose counts hold every entry's, from the counts
// of the entries' errors by upper half: `span_count(s)` is their number in
// span s, and `add_counts(first, counts)` adds their counts of the
// kHalvesPerSpan halves from `first` on to `counts`. One ascending scan
// that skips the spans below a target whole and ends at the highest
// target's group.
template <typename SpanCount, typename AddCounts>
void FindTargets(const MetricOptions& options, SpanCount span_count,
                 AddCounts add_counts, BlockPool* pool) {
  const uint64_t n = pool->counts.covered;
  // With no covered pixels there are no targets, and FindEntries then succeeds with an empty list.
  if (n == 0) return;
  // Targets are appended in the order of the percentiles, and FindEntries returns its entries in
  // that order. The pool must come in without targets, as old ones are not cleared.
  for (const Percentile& p : options.percentiles) {
    PoolTarget target;
    target.rank = PercentileIndex(n, p.fraction);
    pool->targets.push_back(target);
  }
  // Sorting pointers leaves the targets themselves in percentile order. They are taken only now
  // because push_back may move the elements.
  std::vector<PoolTarget*> ascending;
  for (PoolTarget& target : pool->targets) ascending.push_back(&target);
  std::sort(ascending.begin(), ascending.end(),
            [](const PoolTarget* a, const PoolTarget* b) {
              return a->rank < b->rank;
            });
  // The errors below half h; `counts` holds h's span when `is_loaded`,
  // and h begins its span when not.
  uint32_t h = 0;
  uint64_t below = 0;
  uint64_t counts[kHalvesPerSpan];
  bool is_loaded = false;
  // Ranks count from 0. With counts 3, 0, 4 and rank 3, half 0 is passed as 0 + 3 is not above 3,
  // half 1 is empty and passed too, and half 2 holds the rank with 3 errors below it.
  for (PoolTarget* target : ascending) {
    while (true) {
      if (!is_loaded) {
        const uint64_t in_span = span_count(h / kHalvesPerSpan);
        // The last span is never skipped, so h stays inside the table even when the counts fall
        // short of the rank.
        if (below + in_span <= target->rank && h + kHalvesPerSpan < kHalves) {
          below += in_span;
          h += kHalvesPerSpan;
          continue;
        }
        // add_counts adds to what is there, so the counts of the span before must be cleared
        // first.
        std::fill_n(counts, kHalvesPerSpan, 0);
        add_counts(h, counts);
        is_loaded = true;
      }
      const uint64_t count = counts[h % kHalvesPerSpan];
      if (below + count > target->rank || h + 1 == kHalves) break;
      below += count;
      // Stepping over the end of a span clears is_loaded, so the next turn may skip the new span
      // whole or load it.
      is_loaded = ++h % kHalvesPerSpan != 0;
    }
    // h and below carry over to the next target: its rank is no smaller, so its group cannot lie
    // earlier. Targets in one group get the same `below`.
    target->half = h;
    target->below = below;
  }
  // Two percentiles can fall into one group. Listing it once keeps its lower counts from being
  // stored and added up twice.
  for (const PoolTarget& target : pool->targets) {
    if (std::find(pool->halves.begin(), pool->halves.end(), target.half) ==
        pool->halves.end()) {
      pool->halves.push_back(target.half);
    }
  }
}

}  // namespace

// An empty sum takes its number of thresholds from the first counts added. Floating-point sums
// depend on the order of addition, so the callers here go through the scenes in order.
void AddBlockCounts(const BlockCounts& counts, BlockCounts* sum) {
  sum->pixels += counts.pixels;
  sum->covered += counts.covered;
  sum->bad.resize(counts.bad.size(), 0);
  for (size_t t = 0; t < counts.bad.size(); ++t) sum->bad[t] += counts.bad[t];
  sum->outliers += counts.outliers;
  sum->sum_of_absolute_errors += counts.sum_of_absolute_errors;
  sum->sum_of_squared_errors += counts.sum_of_squared_errors;
}

void ChooseTargets(const MetricOptions& options,
                   const std::vector<uint64_t>& upper_counts, BlockPool* pool,
                   bool has_lower_counts) {
  FindTargets(
      options, [&](size_t span) { return SpanSum(upper_counts.data(), span); },
      [&](uint32_t first, uint64_t* counts) {
        for (uint32_t i = 0; i < kHalvesPerSpan; ++i) {
          counts[i] += upper_counts[first + i];
        }
      },
      pool);
  if (!has_lower_counts) return;
  // There is one table per distinct group, so the tables can be sized only once FindTargets has
  // filled `halves`.
  pool->lower_counts.assign(pool->halves.size(),
                            std::vector<uint64_t>(kHalves, 0));
}

// FindTargets skips spans by these sums alone, so they must be taken from the same halves it later
// loads; otherwise it could pass over the group that holds a rank.
void CountSpans(const uint32_t* upper_counts, uint64_t* spans) {
  for (size_t s = 0; s < kSpans; ++s) spans[s] = SpanSum(upper_counts, s);
}

// Works on the entries' separate tables without adding them into one first. The skipped spans cost
// one addition per entry, and only loaded spans are added half by half.
void ChooseTargetsOfEntries(const MetricOptions& options,
                            const std::vector<EntryUpperCounts>& entries,
                            BlockPool* pool) {
  FindTargets(
      options,
      [&](size_t span) {
        uint64_t count = 0;
        for (const EntryUpperCounts& entry : entries)
          count += entry.spans[span];
        return count;
      },
      [&](uint32_t first, uint64_t* counts) {
        for (const EntryUpperCounts& entry : entries) {
          for (uint32_t i = 0; i < kHalvesPerSpan; ++i) {
            counts[i] += entry.halves[first + i];
          }
        }
      },
      pool);
}

PooledMeans PooledMeansOf(const std::vector<BlockPool>& pools,
                          const MetricOptions& options) {
  std::vector<std::vector<float>> entries(pools.size());
  for (size_t b = 0; b < pools.size(); ++b) {
    if (pools[b].counts.pixels == 0) continue;
    // One block whose counts do not reach a target voids the means of all the blocks, not just its
    // own.
    if (!FindEntries(pools[b], &entries[b])) return PooledMeans();
  }
  return PooledMeansOfEntries(pools, entries, options);
}

PooledMeans PooledMeansOfEntries(const std::vector<BlockPool>& pools,
                                 const std::vector<std::vector<float>>& entries,
                                 const MetricOptions& options) {
  PooledMeans means;
  means.has_means = true;
  for (size_t b = 0; b < pools.size(); ++b) {
    means.counts.push_back(pools[b].counts);
    // The block is added before the test for pixels, so that `blocks` and `counts` share their
    // indices; one without pixels keeps its default values.
    means.blocks.emplace_back();
    if (pools[b].counts.pixels == 0) continue;
    FillValuesFromCounts(pools[b].counts, entries[b], options,
                         &means.blocks.back());
  }
  return means;
}

void ComputePooledMeans(const std::vector<BatchScene>& scenes,
                        const BatchOptions& options,
                        const PooledHistograms& pooled,
                        std::vector<SceneOutcome>* outcomes_to_mark,
                        std::vector<PooledMeans>* means) {
  const std::vector<SceneOutcome>& outcomes = *outcomes_to_mark;
  const std::vector<size_t> methods = MethodIndices(scenes);
  const size_t method_count = pooled.upper_counts.size();
  means->assign(method_count, PooledMeans());
  std::vector<std::vector<BlockPool>> pools(method_count);
  SecondRead read;
  for (size_t i = 0; i < scenes.size(); ++i) {
    if (!TakesPart(scenes[i], outcomes[i])) continue;
    std::vector<BlockPool>& method = pools[methods[i]];
    method.resize(outcomes[i].counts.size());
    for (size_t b = 0; b < method.size(); ++b) {
      AddBlockCounts(outcomes[i].counts[b], &method[b].counts);
    }
    (*means)[methods[i]].has_means = true;
    read.entries.push_back(i);
  }
  // The targets of all pools must be fixed before the second read starts, since its threads take
  // the wanted groups from them and add into the tables sized here.
  for (size_t m = 0; m < method_count; ++m) {
    for (size_t b = 0; b < pools[m].size(); ++b) {
      ChooseTargets(options.metrics, pooled.upper_counts[m][b], &pools[m][b]);
    }
  }
  read.scenes = &scenes;
  read.outcomes = &outcomes;
  read.options = &options;
  read.methods = methods;
  read.pools = &pools;
  RunSecondRead(options.jobs, &read);
  // Threads finish in no fixed order; sorting makes the order of the messages the same from run to
  // run.
  std::sort(read.failures.begin(), read.failures.end());
  // One failed scene costs its whole method the pooled means: its pixels are already in the counts
  // added up above, but its lower counts are missing.
  std::vector<bool> is_failed(method_count, false);
  for (const auto& [entry, message] : read.failures) {
    (*outcomes_to_mark)[entry].messages.push_back(message);
    is_failed[methods[entry]] = true;
  }
  for (size_t m = 0; m < method_count; ++m) {
    if (!(*means)[m].has_means || is_failed[m]) {
      (*means)[m] = PooledMeans();
      continue;
    }
    (*means)[m] = PooledMeansOf(pools[m], options.metrics);
  }
}

namespace {

// Calls `use` with each kept error of block `block` (see MarkedBlocksOf)
// of `entries`, its sign bit cleared.
template <typename Use>
void ForEachError(const std::vector<size_t>& entries,
                  const std::vector<const EntryErrors*>& errors,
                  const MarkedBlock& block, Use use) {
  for (const size_t i : entries) {
    const EntryErrors& entry = *errors[i];
    // An entry without this list of errors adds nothing, which EntriesAtTargets notices when its
    // total differs from the covered pixels.
    if (block.errors_of >= entry.size()) continue;
    for (const float marked : entry[block.errors_of]) {
      // signbit rather than a test below zero, since an error of zero can carry the mark as -0.0,
      // which does not compare as negative.
      if (!block.is_non_occluded || !std::signbit(marked)) {
        use(std::fabs(marked));
      }
    }
  }
}

// The entries at the targets of `pool` (whose counts are added up) among
// the errors of `block` of `entries`, chosen as the second read chooses
// them: the errors counted by upper half, then those of each target's
// group alone gathered and the target's rank among them selected, so that
// only the groups are ever copied.
std::vector<float> EntriesAtTargets(
    const std::vector<size_t>& entries,
    const std::vector<const EntryErrors*>& errors, const MarkedBlock& block,
    const MetricOptions& options, BlockPool* pool) {
  std::vector<uint64_t> upper_counts(kHalves, 0);
  uint64_t total = 0;
  ForEachError(entries, errors, block, [&](float error) {
    ++upper_counts[BitPattern(error) >> 16];
    ++total;
  });
  // Errors kept of other entries than those counted: no rank can be found.
  if (total != pool->counts.covered) {
    // One NaN per percentile keeps the list as long as callers get it otherwise.
    return std::vector<float>(options.percentiles.size(),
                              std::numeric_limits<float>::quiet_NaN());
  }
  // No lower counts are wanted, as the errors of the chosen groups are gathered themselves in the
  // second pass.
  ChooseTargets(options, upper_counts, pool, false);
  std::vector<std::vector<float>> groups(pool->halves.size());
  ForEachError(entries, errors, block, [&](float error) {
    const uint32_t half = BitPattern(error) >> 16;
    for (size_t g = 0; g < pool->halves.size(); ++g) {
      if (pool->halves[g] == half) groups[g].push_back(error);
    }
  });
  std::vector<float> found;
  for (const PoolTarget& target : pool->targets) {
    const size_t g =
        std::find(pool->halves.begin(), pool->halves.end(), target.half) -
        pool->halves.begin();
    std::vector<float>& group = groups[g];
    // The errors in lower groups come off the rank: rank 5 with 3 below is index 2 of the group.
    // The totals agreed above, so the group is large enough to hold it.
    const auto at = group.begin() + (target.rank - target.below);
    // nth_element only reorders the group, so another target in the same group can select from it
    // again.
    std::nth_element(group.begin(), at, group.end());
    found.push_back(*at);
  }
  return found;
}

}  // namespace

void PooledMeansFromErrors(const std::vector<BatchScene>& scenes,
                           const BatchOptions& options,
                           const std::vector<SceneOutcome>& outcomes,
                           const std::vector<const EntryErrors*>& marked_errors,
                           bool has_percentiles,
                           std::vector<PooledMeans>* means) {
  const std::vector<size_t> methods = MethodIndices(scenes);
  const size_t method_count =
      methods.empty() ? 0
                      : *std::max_element(methods.begin(), methods.end()) + 1;
  means->assign(method_count, PooledMeans());
  // The first scene's request gives the block layout for all the scenes, and marked_blocks[b] is
  // paired with counts[m][b] by index. The default scene serves only when there are none.
  const std::vector<MarkedBlock> marked_blocks = MarkedBlocksOf(
      SceneRequestOf(scenes.empty() ? BatchScene() : scenes[0], options));
  std::vector<std::vector<size_t>> entries(method_count);
  std::vector<std::vector<BlockCounts>> counts(method_count);
  for (size_t i = 0; i < scenes.size(); ++i) {
    if (!TakesPart(scenes[i], outcomes[i])) continue;
    std::vector<BlockCounts>& sum = counts[methods[i]];
    sum.resize(outcomes[i].counts.size());
    for (size_t b = 0; b < sum.size(); ++b) {
      AddBlockCounts(outcomes[i].counts[b], &sum[b]);
    }
    entries[methods[i]].push_back(i);
  }
  for (size_t m = 0; m < method_count; ++m) {
    // A method with no scene taking part keeps the default PooledMeans assigned above.
    if (entries[m].empty()) continue;
    std::vector<BlockPool> pools(counts[m].size());
    // Without percentiles, entries that no value is formed from.
    std::vector<std::vector<float>> found(
        pools.size(),
        std::vector<float>(options.metrics.percentiles.size(), 0.0f));
    for (size_t b = 0; b < pools.size(); ++b) {
      pools[b].counts = counts[m][b];
      // A block with no covered pixels has no rank to look up, so it keeps the filled-in zeros.
      if (has_percentiles && counts[m][b].covered > 0) {
        found[b] = EntriesAtTargets(entries[m], marked_errors, marked_blocks[b],
                                    options.metrics, &pools[b]);
      }
    }
    (*means)[m] = PooledMeansOfEntries(pools, found, options.metrics);
    (*means)[m].has_percentiles = has_percentiles;
  }
}
