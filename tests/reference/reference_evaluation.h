#ifndef REFERENCE_REFERENCE_EVALUATION_H_
#define REFERENCE_REFERENCE_EVALUATION_H_

#include <cstdint>
#include <vector>

#include "evaluation/evaluation_types.h"
#include "evaluation/metric_options.h"
#include "io/image_types.h"

// Everything EvaluateDisparity gives, worked out the straightforward way.
struct ReferenceEvaluation {
  EvaluationResult non_occluded;
  EvaluationResult all;
  BadPixelMaps label_maps;     // of the all-pixels evaluation
  SignedErrors signed_errors;  // of the all-pixels evaluation
};

// Evaluates the maps step by step as the metrics are defined: a pass over
// the pixels per block, a full ascending sort of each block's absolute
// errors, and every per-pixel output filled. It takes the same inputs as
// EvaluateDisparity and is meant to give the same bits; it is slow on
// purpose, so that a test or fuzzer can hold the fast path against it.
void EvaluateByReference(const FloatImage& reconstruction,
                         const FloatImage& ground_truth, const GrayImage& mask,
                         ReferenceEvaluation* reference);

// The same with the metrics that `options` choose, each block's values in
// the order of MetricKeysOf, and a label map per threshold of the options.
// Beside each block's values: its counts in the order of CountKeysOf, its
// covered pixels' absolute errors in ascending order, and their sums in
// pixel order.
struct ReferenceBlock {
  std::vector<uint64_t> counts;
  std::vector<float> sorted_errors;
  double sum_of_absolute_errors = 0;
  double sum_of_squared_errors = 0;
};
struct ReferenceValues {
  MetricValues non_occluded;
  MetricValues all;
  BadPixelMaps label_maps;
  SignedErrors signed_errors;
  ReferenceBlock non_occluded_block;
  ReferenceBlock all_block;
};
void EvaluateByReference(const FloatImage& reconstruction,
                         const FloatImage& ground_truth, const GrayImage& mask,
                         const MetricOptions& options,
                         ReferenceValues* reference);

// The eleven metrics of each block, non-occluded first, in report order, as
// bit patterns, so that -0 and 0 or two NaNs are not confused.
std::vector<uint64_t> MetricBits(const EvaluationResult& non_occluded,
                                 const EvaluationResult& all);
std::vector<uint64_t> MetricBits(const MetricValues& non_occluded,
                                 const MetricValues& all);

// The signed errors as bit patterns, for the same reason.
std::vector<uint32_t> SignedErrorBits(const SignedErrors& signed_errors);

#endif  // REFERENCE_REFERENCE_EVALUATION_H_
