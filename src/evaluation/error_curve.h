#ifndef EVALUATION_ERROR_CURVE_H_
#define EVALUATION_ERROR_CURVE_H_

#include <vector>

#include "evaluation/disparity_evaluation.h"

// An error curve: for each error x of ErrorCurveErrors(), the fraction of
// the evaluated pixels whose absolute error is at most x (so that, for
// large x, it reaches the coverage).
//
// The errors are chosen where the evaluation's counts make the fraction
// exact: each is the largest float below 2^e × 1, 1.25, 1.5 or 1.75, which
// is the top of a group of floats with the same upper 16 bits, so the count
// of errors at most x is a sum of whole groups. They run from just below
// 0.109375 to just below 96, four to each doubling.
using ErrorCurve = std::vector<double>;

constexpr int kErrorCurvePointCount = 40;

// The fixed errors of every curve, ascending.
const std::vector<float>& ErrorCurveErrors();

// The errors of the curves of a run of `thresholds` (strictly ascending):
// the fixed ones and each threshold, ascending; a threshold that is one of
// the fixed errors is there once.
std::vector<float> ErrorCurveErrors(const std::vector<float>& thresholds);

// The curve of one block from its counts, at ErrorCurveErrors(thresholds),
// `thresholds` being those the block was evaluated with. At a threshold t
// it is (covered - bad at t) / pixels from the block's counts: the pixels
// whose error is at most t, so that 1 - the curve at t is the dense rate
// and the curve agrees with bad_X there. With no evaluated pixel every
// fraction is 1, as the coverage is.
ErrorCurve ComputeErrorCurve(const ErrorHistogram& histogram,
                             const std::vector<float>& thresholds);

#endif  // EVALUATION_ERROR_CURVE_H_
