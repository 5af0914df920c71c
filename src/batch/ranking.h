#ifndef BATCH_RANKING_H_
#define BATCH_RANKING_H_

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "batch/methods.h"
#include "batch/run_layout.h"

// A metric of one block: indices into a run's blocks and keys (RunLayout).
struct BlockKey {
  int block = 0;
  int metric = 0;
};

// "BLOCK.KEY", such as "non_occluded.bad_2_0".
// "filled.all.d1" with the block's group.
std::string BlockKeyName(const BlockKey& key, const RunLayout& layout);

// Reads "BLOCK.KEY"; false when it names no block or key of `layout`.
bool ParseBlockKey(const std::string& text, const RunLayout& layout,
                   BlockKey* key);

// The key a ranking picks each scene's best method by, unless told: the
// first block's bad_2_0 (non_occluded.bad_2_0, or filled.non_occluded.bad_2_0
// with holes filled), or, when the thresholds leave out 2, the first
// block's key of the first threshold.
BlockKey DefaultRankKey(const RunLayout& layout);

// Whether a higher value of the metric is the better one: coverage; for
// every other key the lower value is.
bool IsHigherBetter(const std::string& key);

// Whether `a` is strictly better than `b` for the metric. An infinite
// value is worse than every finite one.
bool IsBetter(double a, double b, bool is_higher_better);

// How the methods of a run compare. Ranks count from 1; methods of equal
// value share a rank (1, 1, 3); 0 for a method without means.
struct Ranking {
  // One entry per block and metric, blocks first, in report order: the
  // rank of each method.
  std::vector<BlockKey> keys;
  std::vector<std::vector<int>> ranks;
  // The blocks and keys the keys index.
  RunLayout layout;
  // The key of the scenes' best methods, and per scene name (in the order
  // of the run) the indices of its best methods among those evaluated on
  // it, empty when none was.
  BlockKey by;
  std::vector<std::string> scene_names;
  std::vector<std::vector<size_t>> best;
  // Per scene name, each method's evaluated outcome, or null; they point
  // into the methods ranked, which must outlive the ranking.
  std::vector<std::vector<const SceneOutcome*>> scene_outcomes;
  // The number of scenes each method was evaluated on, and whether they
  // were the same scenes for every method.
  std::vector<size_t> evaluated_counts;
  bool shares_scenes = true;
};

Ranking RankMethods(const std::vector<MethodRun>& methods,
                    const RunLayout& layout, const BlockKey& by);

// Writes "Ranking:", a tab-separated table of every block and key with each
// method's weighted mean and rank ("-" for both without means), a line
// when the methods were not evaluated on the same scenes, an empty line,
// then "Best by BLOCK.KEY:", a line per scene with its best methods
// (joined by ", ") and each method's value ("-" where it failed), and an
// empty line.
void PrintRanking(const std::vector<MethodRun>& methods, const Ranking& ranking,
                  std::ostream& out);

// The coverages of two methods on one scene differ by more than this in
// the block of a ranking's key, bad fractions of covered pixels mislead.
constexpr double kCoverageNoteSpread = 0.05;

// The note a ranking's output ends with when a fraction of covered pixels
// ranks methods whose coverage differs by more than kCoverageNoteSpread on
// some scene in the key's block: it names the scene of the largest spread
// (the first of equal ones), its lowest and highest coverage with their
// methods, and the comparisons that count holes, --dense and --fill-holes.
// "" when none is due: no such scene, holes filled (the filled coverage is
// 1), or a key that is the coverage or a dense rate itself.
std::string CoverageNote(const std::vector<MethodRun>& methods,
                         const Ranking& ranking);

#endif  // BATCH_RANKING_H_
