#ifndef BATCH_REGION_NAMES_H_
#define BATCH_REGION_NAMES_H_

#include <string>

// Why a name cannot be a region's, or "" when it can. Region names become
// the names of blocks beside "non_occluded", "all" and those of the ranges
// of disparity, and keys beside a scene's own in the JSON, CSV and Python
// results, so they are 1 to 64 lower-case letters, digits and underscores,
// starting with a letter, and none of the names those already use: no
// "NAME_non_occluded" (the non-occluded block of region NAME), nothing
// starting with "disparity_", nor "non_occluded", "all", "scene", "method",
// "inputs", "weight", "evaluated", "messages", "error_curve", "filled",
// "estimated", "counts" or the key of a field (SceneFields(): "scale",
// "density", "time", "time_per_mp").
std::string RegionNameProblem(const std::string& name);

#endif  // BATCH_REGION_NAMES_H_
