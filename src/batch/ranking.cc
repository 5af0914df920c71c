/*
 * Ranks the methods of a run by their mean values, finds the best methods of each scene and writes
 * both as tab-separated text. RankMethods gathers the results into a Ranking, which PrintRanking
 * and CoverageNote then read together with the same `methods` in the same order, since ranks, best
 * lists and outcomes are all indexed by a method's position. The Ranking points into the outcomes
 * of `methods`, so that vector must stay alive and unchanged meanwhile. IsBetter is the one
 * comparison behind both the ranks of the means and the best methods of a scene.
 */
#include "batch/ranking.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <sstream>

#include "batch/escaped_text.h"

namespace {

// Indexes without a check, so callers first make sure that the method has means for the block:
// RankMethods by has_means, PrintRanking by a rank other than 0.
double MeanOf(const MethodRun& method, const BlockKey& key) {
  return method.means.blocks[key.block][key.metric];
}

double ValueOf(const SceneOutcome& outcome, const BlockKey& key) {
  return outcome.blocks[key.block][key.metric];
}

// Competition ranks of `values` (1 + the number of strictly better ones);
// 0 where `has_value` is false.
std::vector<int> RanksOf(const std::vector<double>& values,
                         const std::vector<bool>& has_value,
                         bool is_higher_better) {
  // With lower values better, 0.3, 0.1, 0.1 and a method without a value give 3, 1, 1, 0: equal
  // values do not count against each other, and a missing one neither gets a rank nor worsens
  // another's.
  std::vector<int> ranks(values.size(), 0);
  for (size_t m = 0; m < values.size(); ++m) {
    if (!has_value[m]) continue;
    ranks[m] = 1;
    for (size_t other = 0; other < values.size(); ++other) {
      if (has_value[other] &&
          IsBetter(values[other], values[m], is_higher_better)) {
        ++ranks[m];
      }
    }
  }
  return ranks;
}

// Each method's outcome on every scene name of the run, in its order.
void CollectScenes(const std::vector<MethodRun>& methods,
                   std::vector<std::string>* names,
                   std::vector<std::vector<const SceneOutcome*>>* outcomes) {
  std::map<std::string, size_t> index_of;
  for (const MethodRun& method : methods) {
    for (const BatchScene& scene : method.scenes) {
      // The insertion succeeds only at a name's first appearance, and the size taken before
      // push_back is the index the name is about to get.
      if (index_of.insert({scene.name, names->size()}).second) {
        names->push_back(scene.name);
      }
    }
  }
  // Sized only once every name is known. Each slot starts null, so a failed entry and a scene the
  // method does not list look the same afterwards.
  outcomes->assign(names->size(),
                   std::vector<const SceneOutcome*>(methods.size(), nullptr));
  for (size_t m = 0; m < methods.size(); ++m) {
    for (size_t i = 0; i < methods[m].scenes.size(); ++i) {
      if (methods[m].outcomes[i].is_evaluated) {
        (*outcomes)[index_of[methods[m].scenes[i].name]][m] =
            &methods[m].outcomes[i];
      }
    }
  }
}

// The stream's default format keeps six significant digits, so 0.12345678 is shown as 0.123457 and
// two methods of different rank can print the same value.
std::string Shown(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace

std::string BlockKeyName(const BlockKey& key, const RunLayout& layout) {
  return BlockDisplayName(layout.blocks[key.block]) + "." +
         layout.keys[key.metric];
}

bool ParseBlockKey(const std::string& text, const RunLayout& layout,
                   BlockKey* key) {
  // Compares with each full name rather than splitting at a dot, because a block's display name
  // can hold a dot itself, as in "filled.all". `key` is left as it was when nothing matches.
  for (int b = 0; b < static_cast<int>(layout.blocks.size()); ++b) {
    for (int m = 0; m < static_cast<int>(layout.keys.size()); ++m) {
      if (BlockKeyName({b, m}, layout) == text) {
        *key = {b, m};
        return true;
      }
    }
  }
  return false;
}

BlockKey DefaultRankKey(const RunLayout& layout) {
  for (int m = 0; m < static_cast<int>(layout.keys.size()); ++m) {
    if (layout.keys[m] == "bad_2_0") return BlockKey{0, m};
  }
  // The first threshold's key follows "coverage".
  return BlockKey{0, 1};
}

bool IsHigherBetter(const std::string& key) { return key == "coverage"; }

bool IsBetter(double a, double b, bool is_higher_better) {
  // When just one value is infinite, the finite one wins in either direction, so infinity does not
  // beat 3 even where higher is better. Two infinities of the same sign go on to the plain
  // comparison and tie.
  if (std::isinf(a) != std::isinf(b)) return std::isinf(b);
  return is_higher_better ? a > b : a < b;
}

Ranking RankMethods(const std::vector<MethodRun>& methods,
                    const RunLayout& layout, const BlockKey& by) {
  Ranking ranking;
  ranking.by = by;
  ranking.layout = layout;
  const MetricKeys& keys = layout.keys;
  const int block_count = static_cast<int>(layout.blocks.size());
  for (int b = 0; b < block_count; ++b) {
    // A block without a pixel in any scene of a method has no mean.
    std::vector<bool> has_means;
    for (const MethodRun& method : methods) {
      // The order of the test matters: the block is looked up only for a method that has means.
      has_means.push_back(method.means.has_means &&
                          !method.means.blocks[b].empty());
    }
    for (int m = 0; m < static_cast<int>(keys.size()); ++m) {
      std::vector<double> means;
      for (size_t k = 0; k < methods.size(); ++k) {
        // The 0.0 only keeps the positions aligned with the methods; RanksOf skips it because
        // has_means is false there.
        means.push_back(has_means[k] ? MeanOf(methods[k], {b, m}) : 0.0);
      }
      // Keys and ranks grow together, so row k of one belongs to row k of the other, as
      // PrintRanking expects.
      ranking.keys.push_back({b, m});
      ranking.ranks.push_back(
          RanksOf(means, has_means, IsHigherBetter(keys[m])));
    }
  }
  std::vector<std::vector<const SceneOutcome*>>& outcomes =
      ranking.scene_outcomes;
  CollectScenes(methods, &ranking.scene_names, &outcomes);
  ranking.evaluated_counts.assign(methods.size(), 0);
  for (const std::vector<const SceneOutcome*>& scene : outcomes) {
    std::vector<double> values;
    std::vector<bool> has_value;
    for (size_t m = 0; m < methods.size(); ++m) {
      values.push_back(scene[m] ? ValueOf(*scene[m], by) : 0.0);
      has_value.push_back(scene[m] != nullptr);
      ranking.evaluated_counts[m] += scene[m] != nullptr;
      // Comparing with the first method is enough to find a difference between any two, and once
      // false the flag stays false. A scene that no method was evaluated on leaves it as it is.
      ranking.shares_scenes =
          ranking.shares_scenes && has_value[m] == has_value[0];
    }
    const std::vector<int> ranks =
        RanksOf(values, has_value, IsHigherBetter(keys[by.metric]));
    std::vector<size_t> best;
    for (size_t m = 0; m < methods.size(); ++m) {
      // Tied methods all have rank 1 and are all listed.
      if (ranks[m] == 1) best.push_back(m);
    }
    ranking.best.push_back(best);
  }
  return ranking;
}

void PrintRanking(const std::vector<MethodRun>& methods, const Ranking& ranking,
                  std::ostream& out) {
  out << "Ranking:" << std::endl;
  out << "key";
  for (const MethodRun& method : methods) {
    const std::string name = EscapeControlCharacters(method.name);
    out << '\t' << name << '\t' << name << " rank";
  }
  out << std::endl;
  for (size_t k = 0; k < ranking.keys.size(); ++k) {
    out << BlockKeyName(ranking.keys[k], ranking.layout);
    for (size_t m = 0; m < methods.size(); ++m) {
      // Rank 0 marks a method without a mean for this block, whose value must not be looked up.
      if (ranking.ranks[k][m] == 0) {
        out << "\t-\t-";
      } else {
        out << '\t' << Shown(MeanOf(methods[m], ranking.keys[k])) << '\t'
            << ranking.ranks[k][m];
      }
    }
    out << std::endl;
  }
  if (!ranking.shares_scenes) {
    out << "The methods were not evaluated on the same scenes (";
    for (size_t m = 0; m < methods.size(); ++m) {
      out << (m ? ", " : "") << EscapeControlCharacters(methods[m].name) << ": "
          << ranking.evaluated_counts[m] << " of "
          << ranking.scene_names.size();
    }
    out << "), so their means are not over the same scenes." << std::endl;
  }
  out << std::endl;
  out << "Best by " << BlockKeyName(ranking.by, ranking.layout) << ":"
      << std::endl;
  out << "scene\tbest";
  for (const MethodRun& method : methods) {
    out << '\t' << EscapeControlCharacters(method.name);
  }
  out << std::endl;
  for (size_t s = 0; s < ranking.scene_names.size(); ++s) {
    out << EscapeControlCharacters(ranking.scene_names[s]) << '\t';
    if (ranking.best[s].empty()) out << '-';
    for (size_t b = 0; b < ranking.best[s].size(); ++b) {
      out << (b ? ", " : "")
          << EscapeControlCharacters(methods[ranking.best[s][b]].name);
    }
    for (const SceneOutcome* outcome : ranking.scene_outcomes[s]) {
      out << '\t' << (outcome ? Shown(ValueOf(*outcome, ranking.by)) : "-");
    }
    out << std::endl;
  }
  out << std::endl;
}

std::string CoverageNote(const std::vector<MethodRun>& methods,
                         const Ranking& ranking) {
  const RunLayout& layout = ranking.layout;
  const std::string& key = layout.keys[ranking.by.metric];
  if (layout.fills_holes || key == "coverage" ||
      key.compare(0, std::strlen(kDenseKeyPrefix), kDenseKeyPrefix) == 0) {
    return "";
  }
  // The coverage is the first value of every block.
  const BlockKey coverage_key = {ranking.by.block, 0};
  // Starting at the limit means that only a larger spread is taken, and the strict comparison
  // below keeps the first of equal ones.
  double widest = kCoverageNoteSpread;
  size_t scene = 0;
  size_t lowest = 0;
  size_t highest = 0;
  bool is_due = false;
  for (size_t s = 0; s < ranking.scene_names.size(); ++s) {
    const std::vector<const SceneOutcome*>& outcomes =
        ranking.scene_outcomes[s];
    // Both orders of a pair are visited, so the positive difference tells which method is the
    // lower. Coverages 0.90, 0.97 and 0.80 raise `widest` to 0.07, 0.10 and then 0.17, ending with
    // the third as lowest and the second as highest.
    for (size_t a = 0; a < outcomes.size(); ++a) {
      for (size_t b = 0; b < outcomes.size(); ++b) {
        if (!outcomes[a] || !outcomes[b]) continue;
        const double spread = ValueOf(*outcomes[b], coverage_key) -
                              ValueOf(*outcomes[a], coverage_key);
        if (spread > widest) {
          widest = spread;
          scene = s;
          lowest = a;
          highest = b;
          is_due = true;
        }
      }
    }
  }
  if (!is_due) return "";
  // The outcomes at `lowest` and `highest` cannot be null, as the loop passes over pairs with a
  // null before recording them.
  const std::vector<const SceneOutcome*>& outcomes =
      ranking.scene_outcomes[scene];
  std::ostringstream note;
  note << "Note: on scene " << ranking.scene_names[scene] << " the coverage of "
       << BlockDisplayName(layout.blocks[ranking.by.block]) << " is "
       << Shown(ValueOf(*outcomes[lowest], coverage_key)) << " for "
       << methods[lowest].name << " and "
       << Shown(ValueOf(*outcomes[highest], coverage_key)) << " for "
       << methods[highest].name << ", but " << key
       << " counts covered pixels only; to count holes as bad, compare with "
          "--dense ("
       << kDenseKeyPrefix << key << ") or --fill-holes.";
  return EscapeControlCharacters(note.str());
}
