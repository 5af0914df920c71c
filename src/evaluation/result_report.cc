/*
 * Prints a result as one "key: value" line per metric. The keys are spelled out here, not read
 * from kMetricFields, so renaming or adding a metric means changing both.
 */
#include "evaluation/result_report.h"

void PrintEvaluationResult(const EvaluationResult& result, std::ostream& out) {
  out << "coverage: " << result.coverage << std::endl;
  out << "bad_0_5: " << result.bad_0_5 << std::endl;
  out << "bad_1_0: " << result.bad_1_0 << std::endl;
  out << "bad_2_0: " << result.bad_2_0 << std::endl;
  out << "bad_4_0: " << result.bad_4_0 << std::endl;
  out << "avgerr: " << result.avgerr << std::endl;
  out << "rms: " << result.rms << std::endl;
  out << "a50: " << result.a50 << std::endl;
  out << "a90: " << result.a90 << std::endl;
  out << "a95: " << result.a95 << std::endl;
  out << "a99: " << result.a99 << std::endl;
}
