#ifndef APP_BATCH_REPORT_H_
#define APP_BATCH_REPORT_H_

#include <ostream>
#include <string>
#include <vector>

#include "app/batch_run.h"
#include "app/scene_list.h"

// The weighted means of the evaluated scenes: for each metric,
// sum(weight × value) ÷ sum(weight). A scene of weight 0 has no part in
// them; an infinite value of a scene that has makes the mean infinite.
// `has_means` is false when no evaluated scene has a weight above 0.
struct WeightedMeans {
  bool has_means = false;
  EvaluationResult non_occluded;
  EvaluationResult all;
};

WeightedMeans ComputeWeightedMeans(const std::vector<BatchScene>& scenes,
                                   const std::vector<SceneOutcome>& outcomes);

// Writes the two tables, "Non-occluded:" and "All:": a header line "scene"
// and the eleven keys, a line per evaluated scene and a last line "weighted
// mean", tab-separated, numbers as disparity-eval writes them, and an empty
// line after each table.
void PrintTables(const std::vector<BatchScene>& scenes,
                 const std::vector<SceneOutcome>& outcomes,
                 const WeightedMeans& means, std::ostream& out);

// Writes every scene (its weight, whether it was evaluated, its two blocks
// or its messages) and the weighted means as JSON. Numbers read back to the
// same double; an infinite value is written as null. Returns false when
// the file cannot be written.
bool WriteJsonReport(const std::string& path,
                     const std::vector<BatchScene>& scenes,
                     const std::vector<SceneOutcome>& outcomes,
                     const WeightedMeans& means);

// Writes a CSV file with a header line (scene, block, weight and the eleven
// keys) and one line per evaluated scene and block ("non_occluded", "all").
// Numbers read back to the same double; infinity is "inf". Returns false
// when the file cannot be written.
bool WriteCsvReport(const std::string& path,
                    const std::vector<BatchScene>& scenes,
                    const std::vector<SceneOutcome>& outcomes);

#endif  // APP_BATCH_REPORT_H_
