#include "batch/csv_report.h"

#include <sstream>

#include "batch/methods.h"
#include "batch/number_text.h"
#include "batch/scene_fields.h"
#include "evaluation/block_counts.h"
#include "io/whole_file.h"

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// A text cell (a name, never a number). A spreadsheet takes a cell that
// starts with = + - @, a tab or a carriage return for a formula, which a
// scene name from outside could make run; the leading ' keeps it text, as
// spreadsheets themselves write such a cell.
std::string CsvTextField(const std::string& text) {
  if (!text.empty() &&
      std::string("=+-@\t\r").find(text[0]) != std::string::npos) {
    return CsvField("'" + text);
  }
  return CsvField(text);
}

namespace {

// The layout's fields of a scene, each after a comma.
std::string FieldsText(const RunLayout& layout, const SceneOutcome& outcome) {
  std::string text;
  for (const FieldValue& field : FieldValuesOf(layout, outcome)) {
    text += "," + (field.field->is_whole
                       ? std::to_string(static_cast<int64_t>(field.value))
                       : ShortestText(field.value));
  }
  return text;
}

// The columns of a block's counts: "pixels", "covered", and for each
// bad-pixel key (and "d1") the key and "_pixels".
std::vector<std::string> CountColumnsOf(const MetricOptions& options) {
  std::vector<std::string> columns = CountKeysOf(options);
  for (size_t c = 2; c < columns.size(); ++c) columns[c] += "_pixels";
  return columns;
}

// The values and then the counts of a block, each after a comma; the
// counts' fields stay empty without them (an outcome not made by a run).
std::string NumbersText(const MetricValues& values, const BlockCounts* counts,
                        const RunLayout& layout) {
  std::string text;
  for (const double value : values) text += "," + ShortestText(value);
  if (!counts) {
    return text + std::string(CountKeysOf(layout.metrics).size(), ',');
  }
  for (const uint64_t count : CountValuesOf(*counts, layout.metrics)) {
    text += "," + std::to_string(count);
  }
  return text;
}

// The lines of each method's pooled means: no weight, and a comma for
// each field.
void WritePooledLines(const std::vector<MethodRun>& methods,
                      const RunLayout& layout, bool has_methods,
                      std::ostream& out) {
  const std::string no_fields(FieldsOf(layout).size(), ',');
  for (const MethodRun& method : methods) {
    if (!method.pooled.has_means) continue;
    for (size_t b = 0; b < layout.blocks.size(); ++b) {
      if (method.pooled.blocks[b].empty()) continue;
      out << kPooledMeanName << ',';
      if (has_methods) out << CsvTextField(method.name) << ',';
      out << CsvTextField(BlockDisplayName(layout.blocks[b])) << ','
          << no_fields
          << NumbersText(method.pooled.blocks[b], &method.pooled.counts[b],
                         layout)
          << '\n';
    }
  }
}

bool WriteCsv(const std::string& path, const std::vector<BatchScene>& scenes,
              const std::vector<SceneOutcome>& outcomes,
              const RunLayout& layout, bool has_methods,
              const std::vector<MethodRun>* pooled) {
  std::ostringstream out;
  out << (has_methods ? "scene,method,block,weight" : "scene,block,weight");
  for (const SceneField* field : FieldsOf(layout)) out << ',' << field->key;
  for (const std::string& key : layout.keys) out << ',' << key;
  for (const std::string& key : CountColumnsOf(layout.metrics)) {
    out << ',' << key;
  }
  out << '\n';
  for (size_t i = 0; i < scenes.size(); ++i) {
    if (!outcomes[i].is_evaluated) continue;
    for (size_t b = 0; b < layout.blocks.size(); ++b) {
      out << CsvTextField(scenes[i].name) << ',';
      if (has_methods) out << CsvTextField(scenes[i].method) << ',';
      out << CsvTextField(BlockDisplayName(layout.blocks[b])) << ','
          << ShortestText(scenes[i].weight) << FieldsText(layout, outcomes[i])
          << NumbersText(outcomes[i].blocks[b],
                         b < outcomes[i].counts.size() ? &outcomes[i].counts[b]
                                                       : nullptr,
                         layout)
          << '\n';
    }
  }
  if (pooled) WritePooledLines(*pooled, layout, has_methods, out);
  return WriteWholeFile(path, out.str());
}

}  // namespace

bool WriteCsvReport(const std::string& path,
                    const std::vector<BatchScene>& scenes,
                    const std::vector<SceneOutcome>& outcomes,
                    const RunLayout& layout,
                    const std::vector<MethodRun>* pooled) {
  return WriteCsv(path, scenes, outcomes, layout, false, pooled);
}

bool WriteMethodsCsvReport(const std::string& path,
                           const std::vector<BatchScene>& scenes,
                           const std::vector<SceneOutcome>& outcomes,
                           const RunLayout& layout,
                           const std::vector<MethodRun>* pooled) {
  return WriteCsv(path, scenes, outcomes, layout, true, pooled);
}
