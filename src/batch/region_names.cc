/*
 * Decides whether a region may bear a name, returning the reason against it or an empty string.
 * The form is checked first and clashes with other names after it, and the first check that fails
 * supplies the message.
 */
#include "batch/region_names.h"

#include <algorithm>
#include <string_view>

#include "batch/scene_fields.h"

namespace {

bool IsLowerCaseLetter(char c) { return c >= 'a' && c <= 'z'; }

bool IsRegionNameCharacter(char c) {
  return IsLowerCaseLetter(c) || (c >= '0' && c <= '9') || c == '_';
}

// The size test must come first: for a shorter text the subtraction would wrap around and substr
// would throw.
bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() &&
         std::string_view(text).substr(text.size() - end.size()) == end;
}

// The names of the blocks and the keys of a scene's results that a region
// cannot take besides the keys of the fields (SceneFields());
// "NAME_non_occluded" and "disparity_..." are refused apart.
constexpr const char* kReservedRegionNames[] = {
    "non_occluded", "all",      "scene",       "method", "inputs",    "weight",
    "evaluated",    "messages", "error_curve", "filled", "estimated", "counts"};

// The message in RegionNameProblem spells out 64, so the two must change together.
constexpr size_t kMaxRegionNameBytes = 64;

}  // namespace

std::string RegionNameProblem(const std::string& name) {
  const std::string quoted = "region name \"" + name + "\"";
  if (name.empty() || name.size() > kMaxRegionNameBytes ||
      !IsLowerCaseLetter(name[0]) ||
      !std::all_of(name.begin(), name.end(), IsRegionNameCharacter)) {
    return quoted +
           " is not 1 to 64 lower-case letters, digits and underscores "
           "starting with a letter";
  }
  constexpr std::string_view kNonOccludedEnd = "_non_occluded";
  // "road_non_occluded" is refused with a message naming region "road". Plain "non_occluded" lacks
  // the leading underscore and is caught by the reserved names instead.
  if (EndsWith(name, kNonOccludedEnd)) {
    return quoted + " would pass for the non-occluded block of region \"" +
           name.substr(0, name.size() - kNonOccludedEnd.size()) + "\"";
  }
  constexpr std::string_view kDisparityStart = "disparity_";
  if (std::string_view(name).substr(0, kDisparityStart.size()) ==
      kDisparityStart) {
    return quoted + " would pass for the block of a range of disparities";
  }
  for (const char* reserved : kReservedRegionNames) {
    if (name == reserved) return quoted + " is reserved";
  }
  for (const SceneField& field : SceneFields()) {
    if (name == field.key) return quoted + " is reserved";
  }
  return "";
}
