/*
 * Ties each report key to its EvaluationResult member; ValuesOf and ResultOf walk this table by
 * index, so its order fixes where each value sits in a MetricValues list.
 */
#include "evaluation/metric_fields.h"

const MetricField kMetricFields[kMetricCount] = {
    {"coverage", &EvaluationResult::coverage},
    {"bad_0_5", &EvaluationResult::bad_0_5},
    {"bad_1_0", &EvaluationResult::bad_1_0},
    {"bad_2_0", &EvaluationResult::bad_2_0},
    {"bad_4_0", &EvaluationResult::bad_4_0},
    {"avgerr", &EvaluationResult::avgerr},
    {"rms", &EvaluationResult::rms},
    {"a50", &EvaluationResult::a50},
    {"a90", &EvaluationResult::a90},
    {"a95", &EvaluationResult::a95},
    {"a99", &EvaluationResult::a99},
};
