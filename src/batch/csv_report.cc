#include "batch/csv_report.h"

#include <sstream>

#include "batch/number_text.h"
#include "evaluation/result_report.h"
#include "io/whole_file.h"

namespace {

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

bool WriteCsv(const std::string& path, const std::vector<BatchScene>& scenes,
              const std::vector<SceneOutcome>& outcomes, bool has_methods) {
  std::ostringstream out;
  out << (has_methods ? "scene,method,block,weight" : "scene,block,weight");
  for (const MetricField& metric : kMetricFields) out << ',' << metric.key;
  out << '\n';
  for (size_t i = 0; i < scenes.size(); ++i) {
    if (!outcomes[i].is_evaluated) continue;
    const std::pair<const char*, const EvaluationResult*> blocks[] = {
        {"non_occluded", &outcomes[i].non_occluded}, {"all", &outcomes[i].all}};
    for (const auto& block : blocks) {
      out << CsvField(scenes[i].name) << ',';
      if (has_methods) out << CsvField(scenes[i].method) << ',';
      out << block.first << ',' << ShortestText(scenes[i].weight);
      for (const MetricField& metric : kMetricFields) {
        out << ',' << ShortestText(block.second->*metric.field);
      }
      out << '\n';
    }
  }
  return WriteWholeFile(path, out.str());
}

}  // namespace

bool WriteCsvReport(const std::string& path,
                    const std::vector<BatchScene>& scenes,
                    const std::vector<SceneOutcome>& outcomes) {
  return WriteCsv(path, scenes, outcomes, false);
}

bool WriteMethodsCsvReport(const std::string& path,
                           const std::vector<BatchScene>& scenes,
                           const std::vector<SceneOutcome>& outcomes) {
  return WriteCsv(path, scenes, outcomes, true);
}
