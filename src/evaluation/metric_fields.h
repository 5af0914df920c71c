#ifndef EVALUATION_METRIC_FIELDS_H_
#define EVALUATION_METRIC_FIELDS_H_

#include "evaluation/evaluation_types.h"

// The report key of each field of EvaluationResult, in report order.
struct MetricField {
  const char* key;
  double EvaluationResult::*field;
};
constexpr int kMetricCount = 11;
extern const MetricField kMetricFields[kMetricCount];

#endif  // EVALUATION_METRIC_FIELDS_H_
