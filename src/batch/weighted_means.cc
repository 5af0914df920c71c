#include "batch/weighted_means.h"

#include <algorithm>
#include <cmath>

#include "batch/scene_fields.h"

namespace {

// Weights within these bounds are taken as they are. A weight times a
// metric (at most a float's maximum, about 2^128, or as small as 2^-149)
// and a sum of weights then stay far inside a double's range, and the
// means keep the bits they have always had.
constexpr double kLargestPlainWeight = 0x1p512;
constexpr double kSmallestPlainWeight = 0x1p-512;

void AddWeighted(const MetricValues& values, double weight, MetricValues* sum) {
  sum->resize(values.size(), 0.0);
  for (size_t m = 0; m < values.size(); ++m) {
    const double v = values[m];
    // An infinite value makes the mean infinite even when its scaled
    // weight has become 0, where 0 × infinity would give NaN.
    (*sum)[m] += std::isinf(v) ? v : weight * v;
  }
}

void Divide(double total_weight, MetricValues* sum) {
  for (double& value : *sum) value /= total_weight;
}

void AddWeightedCurve(const ErrorCurve& curve, double weight, ErrorCurve* sum) {
  for (size_t k = 0; k < curve.size(); ++k) (*sum)[k] += weight * curve[k];
}

void DivideCurve(double total_weight, ErrorCurve* sum) {
  for (double& point : *sum) point /= total_weight;
}

bool TakesPart(const BatchScene& scene, const SceneOutcome& outcome) {
  // A weight of 0 takes no part, which also keeps 0 × infinity out.
  return outcome.is_evaluated && scene.weight > 0;
}

// A block without a pixel has values that measure nothing (coverage 1,
// every error infinite), so it takes no part in its block's mean. An
// outcome without counts has them all.
bool HasPixels(const SceneOutcome& outcome, size_t block) {
  return block >= outcome.counts.size() || outcome.counts[block].pixels > 0;
}

}  // namespace

int WeightExponent(double largest_weight) {
  int exponent = 0;
  if (largest_weight > kLargestPlainWeight ||
      largest_weight < kSmallestPlainWeight) {
    std::frexp(largest_weight, &exponent);
  }
  return exponent;
}

WeightedMeans ComputeWeightedMeans(const std::vector<BatchScene>& scenes,
                                   const std::vector<SceneOutcome>& outcomes) {
  WeightedMeans means;
  double largest = 0;
  for (size_t i = 0; i < scenes.size(); ++i) {
    if (TakesPart(scenes[i], outcomes[i])) {
      largest = std::max(largest, scenes[i].weight);
    }
  }
  means.has_means = largest > 0;
  if (!means.has_means) return means;
  // Scaling every weight by one power of two changes no quotient, and
  // brings weights near the ends of a double's range (two of 1.7e308 would
  // add up to infinity) to where the sums are exact as for any others.
  const int exponent = WeightExponent(largest);
  // The curves of a run are all at the same errors, those of its
  // thresholds among them; outcomes made elsewhere may have none.
  bool has_curves = true;
  size_t points = 0;
  for (size_t i = 0; i < scenes.size(); ++i) {
    if (!TakesPart(scenes[i], outcomes[i])) continue;
    if (points == 0) points = outcomes[i].all_curve.size();
    has_curves = has_curves && points > 0 &&
                 outcomes[i].non_occluded_curve.size() == points &&
                 outcomes[i].all_curve.size() == points;
  }
  if (has_curves) {
    means.non_occluded_curve.assign(points, 0.0);
    means.all_curve.assign(points, 0.0);
  }
  double total_weight = 0;
  std::vector<double> block_weights;
  MetricValues field_sums;
  for (size_t i = 0; i < scenes.size(); ++i) {
    if (!TakesPart(scenes[i], outcomes[i])) continue;
    const double weight = std::ldexp(scenes[i].weight, -exponent);
    total_weight += weight;
    ++means.scene_count;
    const std::vector<MetricValues>& blocks = outcomes[i].blocks;
    means.blocks.resize(std::max(means.blocks.size(), blocks.size()));
    means.block_scenes.resize(means.blocks.size(), 0);
    block_weights.resize(means.blocks.size(), 0.0);
    for (size_t b = 0; b < blocks.size(); ++b) {
      if (!HasPixels(outcomes[i], b)) continue;
      AddWeighted(blocks[b], weight, &means.blocks[b]);
      block_weights[b] += weight;
      ++means.block_scenes[b];
    }
    MetricValues fields;
    for (const SceneField& field : SceneFields()) {
      if (field.mean) fields.push_back(field.value_of(outcomes[i]));
    }
    AddWeighted(fields, weight, &field_sums);
    if (has_curves) {
      AddWeightedCurve(outcomes[i].non_occluded_curve, weight,
                       &means.non_occluded_curve);
      AddWeightedCurve(outcomes[i].all_curve, weight, &means.all_curve);
    }
  }
  for (size_t b = 0; b < means.blocks.size(); ++b) {
    Divide(block_weights[b], &means.blocks[b]);
  }
  Divide(total_weight, &field_sums);
  size_t f = 0;
  for (const SceneField& field : SceneFields()) {
    if (field.mean) means.*field.mean = field_sums[f++];
  }
  DivideCurve(total_weight, &means.non_occluded_curve);
  DivideCurve(total_weight, &means.all_curve);
  return means;
}
