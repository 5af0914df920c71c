#ifndef BATCH_PAIRED_TESTS_H_
#define BATCH_PAIRED_TESTS_H_

#include <cstddef>
#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

#include "batch/methods.h"
#include "batch/ranking.h"
#include "batch/run_layout.h"

// Whether one method's lead over another is more than the scenes' noise,
// for every pair of methods of a run (the definitions are in
// paired_statistics.h).
struct PairedTest {
  // The methods compared, A before B in the order of the run.
  size_t a = 0;
  size_t b = 0;
  // The scenes both were evaluated on with a weight above 0 and a finite
  // value of the key in both, and the scenes of the run left out.
  size_t scenes = 0;
  size_t left_out = 0;
  // Weighted as the means are, A − B; NaN, as the interval's ends, without
  // scenes.
  double mean_difference = 0;
  double low = 0;
  double high = 0;
  // The scenes on which A, and B, had the better value (IsBetter), and the
  // sign test's two-sided p-value over them.
  size_t wins_a = 0;
  size_t wins_b = 0;
  double p_value = 1;
};

struct PairedTests {
  BlockKey by;
  std::vector<PairedTest> pairs;
};

// Compares every pair of `methods` by the key `by`: pairs in method order
// (the first with the second, the third, ..., then the second with the
// third), each bootstrap drawing from the one generator of the run, seeded
// with kBootstrapSeed, so the intervals depend on the methods before them.
PairedTests ComparePairs(const std::vector<MethodRun>& methods,
                         const RunLayout& layout, const BlockKey& by);

// Writes "Paired by BLOCK.KEY (A - B):", a tab-separated header line and a
// line per pair ("-" for the mean and interval without scenes), then an
// empty line. Names are escaped (EscapeControlCharacters); numbers as
// disparity-eval writes them.
void PrintPairedTests(const std::vector<MethodRun>& methods,
                      const PairedTests& tests, const RunLayout& layout,
                      std::ostream& out);

// The JSON of the pairs: an array with, per pair, "a" and "b" (the method
// names), "by", "scenes", "left_out", "mean_difference", "interval" ([low,
// high]), "wins_a", "wins_b" and "p_value"; null for a number without
// scenes.
nlohmann::json PairedTestsJson(const std::vector<MethodRun>& methods,
                               const PairedTests& tests,
                               const RunLayout& layout);

#endif  // BATCH_PAIRED_TESTS_H_
