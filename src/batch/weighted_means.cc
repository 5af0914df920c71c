#include "batch/weighted_means.h"

#include "evaluation/result_report.h"

namespace {

void AddWeighted(const EvaluationResult& value, double weight,
                 EvaluationResult* sum) {
  for (const MetricField& metric : kMetricFields) {
    sum->*metric.field += weight * (value.*metric.field);
  }
}

void Divide(double total_weight, EvaluationResult* sum) {
  for (const MetricField& metric : kMetricFields) {
    sum->*metric.field /= total_weight;
  }
}

}  // namespace

WeightedMeans ComputeWeightedMeans(const std::vector<BatchScene>& scenes,
                                   const std::vector<SceneOutcome>& outcomes) {
  WeightedMeans means;
  double total_weight = 0;
  for (size_t i = 0; i < scenes.size(); ++i) {
    // A weight of 0 takes no part, which also keeps 0 × infinity out.
    if (!outcomes[i].is_evaluated || scenes[i].weight == 0) continue;
    total_weight += scenes[i].weight;
    AddWeighted(outcomes[i].non_occluded, scenes[i].weight,
                &means.non_occluded);
    AddWeighted(outcomes[i].all, scenes[i].weight, &means.all);
  }
  means.has_means = total_weight > 0;
  if (means.has_means) {
    Divide(total_weight, &means.non_occluded);
    Divide(total_weight, &means.all);
  }
  return means;
}
