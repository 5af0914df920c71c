#include "batch/text_tables.h"

#include "batch/escaped_text.h"

namespace {

void PrintTable(const ResultBlock& block, const MetricKeys& keys,
                const std::vector<BatchScene>& scenes,
                const std::vector<SceneOutcome>& outcomes,
                const WeightedMeans& means, std::ostream& out) {
  out << block.heading << ':' << std::endl;
  out << "scene";
  for (const std::string& key : keys) out << '\t' << key;
  out << std::endl;
  auto print_row = [&out](const std::string& name, const MetricValues& values) {
    out << EscapeControlCharacters(name);
    for (const double value : values) out << '\t' << value;
    out << std::endl;
  };
  for (size_t i = 0; i < scenes.size(); ++i) {
    if (outcomes[i].is_evaluated) {
      print_row(scenes[i].name, outcomes[i].*block.result);
    }
  }
  if (means.has_means) print_row("weighted mean", means.*block.mean);
  out << std::endl;
}

}  // namespace

void PrintTables(const std::vector<BatchScene>& scenes,
                 const std::vector<SceneOutcome>& outcomes,
                 const WeightedMeans& means, const MetricKeys& keys,
                 std::ostream& out) {
  for (const ResultBlock& block : kResultBlocks) {
    PrintTable(block, keys, scenes, outcomes, means, out);
  }
}

void PrintMethodTables(const std::vector<MethodRun>& methods,
                       const MetricKeys& keys, std::ostream& out) {
  for (const MethodRun& method : methods) {
    out << "Method " << EscapeControlCharacters(method.name) << ":"
        << std::endl;
    PrintTables(method.scenes, method.outcomes, method.means, keys, out);
  }
}
