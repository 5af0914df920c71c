#ifndef SCENE_SCENE_BLOCKS_H_
#define SCENE_SCENE_BLOCKS_H_

#include <string>
#include <vector>

#include "scene/scene_run.h"

// The blocks of metrics a scene is reported in. Without the batch tool's
// further blocks they are disparity-eval's two, "non_occluded" and "all".
// Each region NAME adds "NAME" (the pixels of the region that "all"
// evaluates) and "NAME_non_occluded" (those that "non_occluded" does), in
// the order of the request; then each range of true disparities between
// the bins' bounds adds a block restricted to it, as "all" is:
// "disparity_below_10", "disparity_10_to_40", "disparity_from_40". With
// holes filled, every one of these comes twice, first in the group
// "filled" (the reconstruction with its holes filled, see FillHoles), then
// in the group "estimated" (as it was read: the numbers without filling).
struct SceneBlockName {
  std::string group;  // "", "filled" or "estimated"
  std::string id;
  std::string heading;  // "Non-occluded", "All, filled", "Region sky"
};

std::vector<SceneBlockName> SceneBlockNames(const SceneRequest& request);

// Where the kept errors of a block are (SceneEvaluation::marked_errors):
// those of block `errors_of` (itself for a block over all pixels with a
// ground truth), all of them, or, with `is_non_occluded`, those without the
// sign bit, for a block of the non-occluded pixels evaluated in the same
// pass as `errors_of`.
struct MarkedBlock {
  size_t errors_of = 0;
  bool is_non_occluded = false;
};

// One per block of SceneBlockNames(request), in its order.
std::vector<MarkedBlock> MarkedBlocksOf(const SceneRequest& request);

// Whether the scene's passes keep their errors (see
// SceneRequest::keeps_marked_errors).
bool KeepsMarkedErrors(const SceneRequest& request);

// At most this many bounds of ranges of true disparity.
constexpr size_t kMaxDisparityBins = 16;

// Whether `bounds` can be a request's disparity_bins: 1 to
// kMaxDisparityBins of them, finite, not negative (nor -0) and strictly
// ascending.
bool AreDisparityBinsValid(const std::vector<float>& bounds);

// Whether the request asks for more than disparity-eval's two blocks.
bool HasFurtherBlocks(const SceneRequest& request);

// "group.id", or the id alone without a group: the block's name in keys
// ("filled.all.bad_2_0") and files.
std::string BlockDisplayName(const SceneBlockName& name);

// Sets histogram->wanted_halves to those the request asks for block
// `block` (its index in SceneBlockNames), or none.
void AskForLowerCounts(const SceneRequest& request, size_t block,
                       ErrorHistogram* histogram);

// The index in SceneBlockNames of the "non_occluded" block of the
// reconstruction as read ("all" follows it): 0, or with holes filled the
// first of the group "estimated".
size_t EstimatedBlocksStart(const SceneRequest& request);

// Reads each region's mask of the request, which must have the ground
// truth's size. kRegion with its message for the first that fails.
SceneFailure ReadRegionMasks(const SceneRequest& request,
                             SceneEvaluation* evaluation, std::string* message);

// Fills evaluation->blocks and ->block_errors, in the order of
// SceneBlockNames, and evaluation->density, from maps already read and
// evaluated (evaluation->non_occluded and ->all hold the two blocks of the
// reconstruction as read, ->non_occluded_errors and ->all_errors their
// counts, and the reconstruction must still be in
// evaluation->reconstruction). Without further blocks the maps are not
// looked at, so they may be empty.
void EvaluateSceneBlocks(const SceneRequest& request,
                         SceneEvaluation* evaluation);

#endif  // SCENE_SCENE_BLOCKS_H_
