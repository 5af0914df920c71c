/*
 * Turns the outcomes of a batch of scenes into weighted means, text tables, a JSON report and a
 * CSV report. ComputeWeightedMeans comes first, because the tables and the JSON take its result;
 * the CSV holds scene values only. Scenes and outcomes are parallel vectors matched by index, so
 * outcomes needs an entry for each scene. All the sums, columns and keys come from loops over
 * kMetricFields, which keeps headers and values in the same order.
 */
#include "app/batch_report.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "evaluation/result_report.h"

namespace {

// Adds to what `sum` already holds, reaching each metric through its member pointer; a metric
// absent from kMetricFields is neither summed nor divided.
void AddWeighted(const EvaluationResult& value, double weight,
                 EvaluationResult* sum) {
  for (const MetricField& metric : kMetricFields) {
    sum->*metric.field += weight * (value.*metric.field);
  }
}

// The caller checks that `total_weight` is above 0 before this division.
void Divide(double total_weight, EvaluationResult* sum) {
  for (const MetricField& metric : kMetricFields) {
    sum->*metric.field /= total_weight;
  }
}

// `block` and `mean` must name the same pixel set, one inside SceneOutcome and the other inside
// WeightedMeans, or the last row would not belong to the rows above it.
void PrintTable(const char* heading, EvaluationResult SceneOutcome::*block,
                EvaluationResult WeightedMeans::*mean,
                const std::vector<BatchScene>& scenes,
                const std::vector<SceneOutcome>& outcomes,
                const WeightedMeans& means, std::ostream& out) {
  out << heading << std::endl;
  out << "scene";
  for (const MetricField& metric : kMetricFields) out << '\t' << metric.key;
  out << std::endl;
  auto print_row = [&out](const std::string& name,
                          const EvaluationResult& result) {
    out << name;
    for (const MetricField& metric : kMetricFields) {
      out << '\t' << result.*metric.field;
    }
    out << std::endl;
  };
  for (size_t i = 0; i < scenes.size(); ++i) {
    if (outcomes[i].is_evaluated) print_row(scenes[i].name, outcomes[i].*block);
  }
  if (means.has_means) print_row("weighted mean", means.*mean);
  out << std::endl;
}

nlohmann::json BlockJson(const EvaluationResult& result) {
  nlohmann::json block = nlohmann::json::object();
  for (const MetricField& metric : kMetricFields) {
    const double value = result.*metric.field;
    // JSON has no number for infinity or NaN, so null stands in and the key stays present.
    block[metric.key] =
        std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(nullptr);
  }
  return block;
}

// The shortest text that reads back to the same double.
std::string ShortestText(double value) {
  char text[64];
  // std::to_chars writes no terminating null, so `result.ptr` marks the end of the text. The
  // longest shortest form of a double has 24 characters, well within the buffer.
  const std::to_chars_result result =
      std::to_chars(text, text + sizeof(text), value);
  return std::string(text, result.ptr);
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the inner
// quotes: a "b",c becomes "a ""b"",c".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

WeightedMeans ComputeWeightedMeans(const std::vector<BatchScene>& scenes,
                                   const std::vector<SceneOutcome>& outcomes) {
  WeightedMeans means;
  double total_weight = 0;
  for (size_t i = 0; i < scenes.size(); ++i) {
    // A weight of 0 takes no part, which also keeps 0 × infinity out.
    if (!outcomes[i].is_evaluated || scenes[i].weight == 0) continue;
    // Weights 1 and 3 with values 2 and 4 sum to 14 over a total weight of 4, a mean of 3.5.
    total_weight += scenes[i].weight;
    AddWeighted(outcomes[i].non_occluded, scenes[i].weight,
                &means.non_occluded);
    AddWeighted(outcomes[i].all, scenes[i].weight, &means.all);
  }
  // With no weight counted the division would be 0 / 0, so the flag stays false and readers must
  // check it before using the means.
  means.has_means = total_weight > 0;
  if (means.has_means) {
    Divide(total_weight, &means.non_occluded);
    Divide(total_weight, &means.all);
  }
  return means;
}

void PrintTables(const std::vector<BatchScene>& scenes,
                 const std::vector<SceneOutcome>& outcomes,
                 const WeightedMeans& means, std::ostream& out) {
  PrintTable("Non-occluded:", &SceneOutcome::non_occluded,
             &WeightedMeans::non_occluded, scenes, outcomes, means, out);
  PrintTable("All:", &SceneOutcome::all, &WeightedMeans::all, scenes, outcomes,
             means, out);
}

bool WriteJsonReport(const std::string& path,
                     const std::vector<BatchScene>& scenes,
                     const std::vector<SceneOutcome>& outcomes,
                     const WeightedMeans& means) {
  nlohmann::json report;
  // An explicit array makes an empty batch come out as [] rather than null.
  report["scenes"] = nlohmann::json::array();
  for (size_t i = 0; i < scenes.size(); ++i) {
    nlohmann::json scene;
    scene["scene"] = scenes[i].name;
    scene["weight"] = scenes[i].weight;
    scene["evaluated"] = outcomes[i].is_evaluated;
    // A scene that was not evaluated keeps its entry but has no metric blocks; its messages are
    // written either way.
    if (outcomes[i].is_evaluated) {
      scene["non_occluded"] = BlockJson(outcomes[i].non_occluded);
      scene["all"] = BlockJson(outcomes[i].all);
    }
    scene["messages"] = outcomes[i].messages;
    report["scenes"].push_back(scene);
  }
  if (means.has_means) {
    report["weighted_mean"]["non_occluded"] = BlockJson(means.non_occluded);
    report["weighted_mean"]["all"] = BlockJson(means.all);
  } else {
    report["weighted_mean"] = nullptr;
  }
  std::ofstream out(path, std::ios::binary);
  // Invalid UTF-8 in a scene name or message is replaced, not thrown at.
  out << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
      << '\n';
  // Flushing pushes out the buffered text, so a late write error shows here; a failed open has
  // already left the stream in a failed state.
  return static_cast<bool>(out.flush());
}

bool WriteCsvReport(const std::string& path,
                    const std::vector<BatchScene>& scenes,
                    const std::vector<SceneOutcome>& outcomes) {
  std::ofstream out(path, std::ios::binary);
  out << "scene,block,weight";
  for (const MetricField& metric : kMetricFields) out << ',' << metric.key;
  out << '\n';
  for (size_t i = 0; i < scenes.size(); ++i) {
    if (!outcomes[i].is_evaluated) continue;
    // Pairs each label with a pointer to its block, so both lines of a scene share the code below
    // without copying results.
    const std::pair<const char*, const EvaluationResult*> blocks[] = {
        {"non_occluded", &outcomes[i].non_occluded}, {"all", &outcomes[i].all}};
    for (const auto& block : blocks) {
      out << CsvField(scenes[i].name) << ',' << block.first << ','
          << ShortestText(scenes[i].weight);
      for (const MetricField& metric : kMetricFields) {
        out << ',' << ShortestText(block.second->*metric.field);
      }
      out << '\n';
    }
  }
  return static_cast<bool>(out.flush());
}
