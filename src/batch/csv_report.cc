#include "batch/csv_report.h"

#include <sstream>

#include "batch/methods.h"
#include "batch/number_text.h"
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
              const std::vector<SceneOutcome>& outcomes, const MetricKeys& keys,
              bool has_methods) {
  std::ostringstream out;
  out << (has_methods ? "scene,method,block,weight" : "scene,block,weight");
  for (const std::string& key : keys) out << ',' << key;
  out << '\n';
  for (size_t i = 0; i < scenes.size(); ++i) {
    if (!outcomes[i].is_evaluated) continue;
    for (const ResultBlock& block : kResultBlocks) {
      out << CsvField(scenes[i].name) << ',';
      if (has_methods) out << CsvField(scenes[i].method) << ',';
      out << block.id << ',' << ShortestText(scenes[i].weight);
      for (const double value : outcomes[i].*block.result) {
        out << ',' << ShortestText(value);
      }
      out << '\n';
    }
  }
  return WriteWholeFile(path, out.str());
}

}  // namespace

bool WriteCsvReport(const std::string& path,
                    const std::vector<BatchScene>& scenes,
                    const std::vector<SceneOutcome>& outcomes,
                    const MetricKeys& keys) {
  return WriteCsv(path, scenes, outcomes, keys, false);
}

bool WriteMethodsCsvReport(const std::string& path,
                           const std::vector<BatchScene>& scenes,
                           const std::vector<SceneOutcome>& outcomes,
                           const MetricKeys& keys) {
  return WriteCsv(path, scenes, outcomes, keys, true);
}
