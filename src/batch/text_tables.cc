#include "batch/text_tables.h"

#include "batch/escaped_text.h"
#include "evaluation/result_report.h"

namespace {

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
    out << EscapeControlCharacters(name);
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

}  // namespace

void PrintTables(const std::vector<BatchScene>& scenes,
                 const std::vector<SceneOutcome>& outcomes,
                 const WeightedMeans& means, std::ostream& out) {
  PrintTable("Non-occluded:", &SceneOutcome::non_occluded,
             &WeightedMeans::non_occluded, scenes, outcomes, means, out);
  PrintTable("All:", &SceneOutcome::all, &WeightedMeans::all, scenes, outcomes,
             means, out);
}

void PrintMethodTables(const std::vector<MethodRun>& methods,
                       std::ostream& out) {
  for (const MethodRun& method : methods) {
    out << "Method " << EscapeControlCharacters(method.name) << ":"
        << std::endl;
    PrintTables(method.scenes, method.outcomes, method.means, out);
  }
}
