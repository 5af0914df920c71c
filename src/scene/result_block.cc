/*
 * Prints the two blocks of a scene by walking kMetricFields: each entry gives the label and the
 * member of the converted result to print, so the table's order is the order of the lines.
 */
#include "scene/result_block.h"

#include "evaluation/metric_fields.h"

namespace {

void PrintBlock(const char* heading, const MetricValues& values,
                std::ostream& out) {
  const EvaluationResult result = ResultOf(values);
  out << heading << std::endl;
  for (const MetricField& metric : kMetricFields) {
    out << metric.key << ": " << result.*metric.field << std::endl;
  }
  out << std::endl;
}

}  // namespace

void PrintResultBlocks(const MetricValues& non_occluded,
                       const MetricValues& all, std::ostream& out) {
  PrintBlock("Non-occluded:", non_occluded, out);
  PrintBlock("All:", all, out);
}
