/*
 * Checks the list NamedInputsOf builds for a scene: which inputs it holds, under which names and
 * in what order. Each entry is flattened to "name=path", so one vector comparison covers all
 * three, and a missing, extra or swapped entry fails.
 */
#include "batch/scene_list.h"

#include <gtest/gtest.h>

namespace {

TEST(NamedInputsOfTest, GivesEveryInputUnderItsName) {
  BatchScene plain;
  plain.reconstruction_path = "r";
  plain.ground_truth_path = "g";
  plain.mask_path = "m";
  BatchScene further = plain;
  // An empty path leaves its input out: the list expected for this scene has no mask entry, while
  // both regions keep their order.
  further.mask_path = "";
  further.non_occluded_ground_truth_path = "n";
  further.regions = {{"sky", "s"}, {"road", "d"}};
  further.runtime_path = "t";
  BatchScene only_runtime = plain;
  only_runtime.runtime_path = "t";
  const struct {
    const char* name;
    const BatchScene* scene;
    std::vector<std::string> inputs;
  } kCases[] = {
      {"the maps alone",
       &plain,
       {"reconstruction=r", "ground_truth=g", "mask=m"}},
      {"regions and a run time",
       &further,
       {"reconstruction=r", "ground_truth=g", "non_occluded_ground_truth=n",
        "region:sky=s", "region:road=d", "runtime=t"}},
      {"a run time alone",
       &only_runtime,
       {"reconstruction=r", "ground_truth=g", "mask=m", "runtime=t"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> inputs;
    for (const NamedInput& input : NamedInputsOf(*c.scene)) {
      inputs.push_back(input.name + "=" + *input.path);
    }
    EXPECT_EQ(c.inputs, inputs);
  }
}

}  // namespace
