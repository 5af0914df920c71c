#ifndef APP_METRIC_ARGUMENTS_H_
#define APP_METRIC_ARGUMENTS_H_

#include <string>
#include <vector>

#include "evaluation/metric_options.h"
#include "scene/scene_blocks.h"

// The batch tool's metric options as text. Each number is a plain decimal:
// digits with at most one point, no sign (but where said) or exponent, so
// that what a user writes is what the keys show.

// "--thresholds 1,2,3,5": strictly ascending, each the nearest float.
bool ParseThresholds(const std::string& text, std::vector<float>* thresholds,
                     std::string* error);

// "--percentiles 50,75,99.9": strictly ascending, each above 0 and below 100.
bool ParsePercentiles(const std::string& text,
                      std::vector<Percentile>* percentiles, std::string* error);

// "--max-disparity 192": above 0, the nearest float.
bool ParseMaxDisparity(const std::string& text, float* max_disparity,
                       std::string* error);

// "--ground-truth-invalid 0": a plain decimal with an optional leading
// minus, the nearest float.
bool ParseGroundTruthInvalid(const std::string& text, float* value,
                             std::string* error);

// "--disparity-bins 10,40": the bounds between ranges of true disparity,
// as AreDisparityBinsValid takes them, each the nearest float.
bool ParseDisparityBins(const std::string& text, std::vector<float>* bounds,
                        std::string* error);

#endif  // APP_METRIC_ARGUMENTS_H_
