/*
 * Checks which names a region may take. RegionNameProblem gives an empty string for a usable name
 * and otherwise a message that quotes the name and tells the reason. Refused are names of the
 * wrong form, names that read like a block derived from another region or from a range of
 * disparities, and names already taken by a block or a field of the results.
 */
#include "batch/region_names.h"

#include <gtest/gtest.h>

#include <string>

#include "batch/scene_fields.h"

namespace {

TEST(RegionNameProblemTest, KeepsRegionsApartFromBlocksAndKeys) {
  // Near misses that must pass: "non_occluded_x" only starts like a block, "disparity" lacks the
  // underscore that gets "disparity_" refused, and 64 characters is the longest length.
  const std::string kAccepted[] = {
      "a",         "sky",          "road_2",
      "x9_",       "all_x",        "non_occluded_x",
      "disparity", "time_per_mp2", std::string(64, 'z')};
  for (const std::string& name : kAccepted) {
    SCOPED_TRACE(name);
    EXPECT_EQ("", RegionNameProblem(name));
  }
  // Starts with the closing quote, because each reason is appended directly to the quoted name.
  const std::string kNotAName =
      "\" is not 1 to 64 lower-case letters, digits and underscores starting "
      "with a letter";
  const struct {
    std::string name;
    std::string reason;
  } kRefused[] = {
      {"", kNotAName},
      {std::string(65, 'z'), kNotAName},
      {"Sky", kNotAName},
      {"9lives", kNotAName},
      {"_sky", kNotAName},
      {"sky-line", kNotAName},
      {"sky line", kNotAName},
      {"caf\xc3\xa9", kNotAName},
      {"sky_non_occluded",
       "\" would pass for the non-occluded block of region \"sky\""},
      {"non_occluded_non_occluded",
       "\" would pass for the non-occluded block of region \"non_occluded\""},
      {"disparity_below_10",
       "\" would pass for the block of a range of disparities"},
      {"disparity_", "\" would pass for the block of a range of disparities"},
  };
  for (const auto& c : kRefused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ("region name \"" + c.name + c.reason, RegionNameProblem(c.name));
  }
  for (const char* name :
       {"non_occluded", "all", "scene", "method", "inputs", "weight",
        "evaluated", "messages", "error_curve", "density", "scale", "time",
        "time_per_mp", "filled", "estimated", "counts"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ("region name \"" + std::string(name) + "\" is reserved",
              RegionNameProblem(name));
  }
  // A field added later is a key of every scene's results too.
  for (const SceneField& field : SceneFields()) {
    SCOPED_TRACE(field.key);
    EXPECT_EQ("region name \"" + std::string(field.key) + "\" is reserved",
              RegionNameProblem(field.key));
  }
}

}  // namespace
