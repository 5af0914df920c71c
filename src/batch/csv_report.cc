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

// The layout's fields of a scene, each after a comma.
std::string FieldsText(const RunLayout& layout, const SceneOutcome& outcome) {
  std::string text;
  if (layout.has_scale) text += "," + std::to_string(outcome.scale);
  if (layout.has_density) text += "," + ShortestText(outcome.density);
  if (layout.has_time) {
    text += "," + ShortestText(outcome.time) + "," +
            ShortestText(outcome.time_per_mp);
  }
  return text;
}

bool WriteCsv(const std::string& path, const std::vector<BatchScene>& scenes,
              const std::vector<SceneOutcome>& outcomes,
              const RunLayout& layout, bool has_methods) {
  std::ostringstream out;
  out << (has_methods ? "scene,method,block,weight" : "scene,block,weight");
  if (layout.has_scale) out << ",scale";
  if (layout.has_density) out << ",density";
  if (layout.has_time) out << ",time,time_per_mp";
  for (const std::string& key : layout.keys) out << ',' << key;
  out << '\n';
  for (size_t i = 0; i < scenes.size(); ++i) {
    if (!outcomes[i].is_evaluated) continue;
    for (size_t b = 0; b < layout.blocks.size(); ++b) {
      out << CsvField(scenes[i].name) << ',';
      if (has_methods) out << CsvField(scenes[i].method) << ',';
      out << BlockDisplayName(layout.blocks[b]) << ','
          << ShortestText(scenes[i].weight) << FieldsText(layout, outcomes[i]);
      for (const double value : outcomes[i].blocks[b]) {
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
                    const RunLayout& layout) {
  return WriteCsv(path, scenes, outcomes, layout, false);
}

bool WriteMethodsCsvReport(const std::string& path,
                           const std::vector<BatchScene>& scenes,
                           const std::vector<SceneOutcome>& outcomes,
                           const RunLayout& layout) {
  return WriteCsv(path, scenes, outcomes, layout, true);
}
