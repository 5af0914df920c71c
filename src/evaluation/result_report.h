#ifndef EVALUATION_RESULT_REPORT_H_
#define EVALUATION_RESULT_REPORT_H_

#include <ostream>

#include "evaluation/evaluation_types.h"

// The report key of each field of EvaluationResult, in report order.
struct MetricField {
  const char* key;
  double EvaluationResult::*field;
};
constexpr int kMetricCount = 11;
extern const MetricField kMetricFields[kMetricCount];

// Writes the eleven lines "coverage: ..." to "a99: ..." of `result`, in
// report order, in the stream's own number format (six significant digits
// unless the caller changed it), flushing after each line.
void PrintEvaluationResult(const EvaluationResult& result, std::ostream& out);

#endif  // EVALUATION_RESULT_REPORT_H_
