/*
 * Builds the list of result blocks of a scene: the two over the whole ground truth, two per region
 * and one per disparity range, all of it twice when holes are filled. A part is evaluated by
 * making the ground truth infinite outside it and running the ordinary evaluation again. Names,
 * values, error histograms and kept errors are matched by index alone, so SceneBlockNames,
 * MarkedBlocksOf and EvaluateSceneBlocks must keep one order. The first pass over the maps and
 * ReadRegionMasks come before EvaluateSceneBlocks, which reuses the results of the one and the
 * masks of the other.
 */
#include "scene/scene_blocks.h"

#include <cmath>
#include <limits>

#include "evaluation/evaluation_totals.h"
#include "evaluation/hole_filling.h"
#include "evaluation/threaded_evaluation.h"
#include "io/file_reading.h"
#include "io/png_reader.h"
#include "scene/scene_messages.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The blocks of one group, without its name.
std::vector<SceneBlockName> UngroupedNames(const SceneRequest& request) {
  std::vector<SceneBlockName> names = {{"", "non_occluded", "Non-occluded"},
                                       {"", "all", "All"}};
  // A region's block over all its pixels comes before its non-occluded one, the reverse of the
  // first two blocks; EvaluateGroup adds the values in this same order.
  for (const SceneRegion& region : request.regions) {
    names.push_back({"", region.name, "Region " + region.name});
    names.push_back({"", region.name + "_non_occluded",
                     "Region " + region.name + ", non-occluded"});
  }
  const std::vector<float>& bounds = request.disparity_bins;
  // N bounds make N + 1 ranges: 10 and 20 give below 10, 10 to 20, and 20 and more. The test for
  // an empty list is needed because b = 0 would otherwise pass the first condition and read
  // bounds[0].
  for (size_t b = 0; b <= bounds.size() && !bounds.empty(); ++b) {
    if (b == 0) {
      names.push_back({"", "disparity_below_" + KeyText(bounds[0]),
                       "True disparity below " + DecimalText(bounds[0])});
    } else if (b == bounds.size()) {
      names.push_back(
          {"", "disparity_from_" + KeyText(bounds[b - 1]),
           "True disparity " + DecimalText(bounds[b - 1]) + " and more"});
    } else {
      names.push_back(
          {"",
           "disparity_" + KeyText(bounds[b - 1]) + "_to_" + KeyText(bounds[b]),
           "True disparity " + DecimalText(bounds[b - 1]) + " to " +
               DecimalText(bounds[b])});
    }
  }
  return names;
}

// The ground truth with every pixel that `keeps` refuses made infinite,
// so that no block evaluates it.
template <typename Keeps>
void RestrictTruth(const FloatImage& ground_truth, Keeps keeps,
                   FloatImage* restricted) {
  restricted->width = ground_truth.width;
  restricted->height = ground_truth.height;
  restricted->pixels.resize(ground_truth.pixels.size());
  for (size_t i = 0; i < ground_truth.pixels.size(); ++i) {
    restricted->pixels[i] = keeps(i) ? ground_truth.pixels[i] : kInfinity;
  }
}

// One pass over `reconstruction` and `truth` with the scene's mask; with
// kept errors (KeepsMarkedErrors), on one thread, its marked errors into
// `marked` (see SceneEvaluation::marked_errors).
void EvaluatePass(const SceneRequest& request, const SceneEvaluation& scene,
                  const FloatImage& reconstruction, const FloatImage& truth,
                  MetricValues* non_occluded, MetricValues* all,
                  ErrorHistogram* non_occluded_errors,
                  ErrorHistogram* all_errors, std::vector<float>* marked) {
  // Without kept errors `marked` is left as it came, so the entry the caller made for this pass
  // stays empty.
  if (!KeepsMarkedErrors(request)) {
    EvaluateDisparityOnThreads(ViewOf(reconstruction), ViewOf(truth),
                               scene.mask.data(), request.metrics,
                               request.threads, non_occluded, all,
                               non_occluded_errors, all_errors);
    return;
  }
  float* errors = KeptErrorBuffer(truth.pixels.size());
  EvaluateDisparityOnThreads(
      ViewOf(reconstruction), ViewOf(truth), scene.mask.data(), request.metrics,
      1, non_occluded, all, non_occluded_errors, all_errors, errors);
  // The buffer has room for every pixel of the truth, but only its first `covered` values are
  // copied, so the kept vector is no longer than the number of errors.
  marked->assign(errors, errors + all_errors->counts.covered);
}

// The blocks of one group for `reconstruction`, whose two blocks over the
// whole ground truth are given; each pass's kept errors go to `marked`,
// one per block of the group, those of the first two already there.
void EvaluateGroup(const SceneRequest& request, const SceneEvaluation& scene,
                   const FloatImage& reconstruction,
                   const MetricValues& non_occluded, const MetricValues& all,
                   const ErrorHistogram& non_occluded_errors,
                   const ErrorHistogram& all_errors, FloatImage* truth_buffer,
                   std::vector<MetricValues>* blocks,
                   std::vector<ErrorHistogram>* block_errors,
                   std::vector<std::vector<float>>* marked) {
  // These two need no pass here: the caller has evaluated them, and their wanted counts had to be
  // asked for before that.
  blocks->push_back(non_occluded);
  blocks->push_back(all);
  block_errors->push_back(non_occluded_errors);
  block_errors->push_back(all_errors);
  const FloatImage& truth = scene.ground_truth;
  // These four are reused from pass to pass, so the counts wanted of both histograms are set or
  // cleared before each one; otherwise a pass would still ask for those of an earlier block.
  MetricValues part_non_occluded;
  MetricValues part_all;
  ErrorHistogram part_non_occluded_errors;
  ErrorHistogram part_all_errors;
  // Each pass's errors are kept with its block over all pixels, the first
  // a pass adds.
  auto evaluate = [&] {
    // The entry is added even when no errors are kept, which keeps the indices of `marked` level
    // with those of `blocks`. The pointer to it stays valid because the pass does not grow
    // `marked`.
    marked->emplace_back();
    EvaluatePass(request, scene, reconstruction, *truth_buffer,
                 &part_non_occluded, &part_all, &part_non_occluded_errors,
                 &part_all_errors, &marked->back());
  };
  for (const GrayImage& region : scene.region_masks) {
    RestrictTruth(
        truth, [&](size_t i) { return region[i] == 255; }, truth_buffer);
    // The size of `blocks` is the index of the next block in the whole list, not within the group.
    // For the first region it is 2 in the first group; in a second group, after a first of four
    // blocks, it is 6.
    AskForLowerCounts(request, blocks->size(), &part_all_errors);
    AskForLowerCounts(request, blocks->size() + 1, &part_non_occluded_errors);
    evaluate();
    // The empty entry stands for the region's non-occluded block, whose errors are among those of
    // the entry before it (see MarkedBlocksOf).
    marked->emplace_back();
    blocks->push_back(part_all);
    blocks->push_back(part_non_occluded);
    block_errors->push_back(part_all_errors);
    block_errors->push_back(part_non_occluded_errors);
  }
  const std::vector<float>& bounds = request.disparity_bins;
  for (size_t b = 0; b <= bounds.size() && !bounds.empty(); ++b) {
    // A range holds its lower bound but not its upper one, so with bounds 10 and 20 a true
    // disparity of exactly 10 counts in the middle range and in no other. The infinite ends leave
    // the first range open below and the last open above.
    const float low = b == 0 ? -kInfinity : bounds[b - 1];
    const float high = b == bounds.size() ? kInfinity : bounds[b];
    RestrictTruth(
        truth,
        [&](size_t i) {
          const float g = truth.pixels[i];
          return g >= low && g < high;
        },
        truth_buffer);
    AskForLowerCounts(request, blocks->size(), &part_all_errors);
    // The pass also computes the range's non-occluded values, but they become no block, so no
    // lower counts are asked for and those left by a region are dropped.
    part_non_occluded_errors.wanted_halves.clear();
    evaluate();
    blocks->push_back(part_all);
    block_errors->push_back(part_all_errors);
  }
}

}  // namespace

std::vector<SceneBlockName> SceneBlockNames(const SceneRequest& request) {
  std::vector<SceneBlockName> names = UngroupedNames(request);
  if (!request.fills_holes) return names;
  std::vector<SceneBlockName> grouped;
  // The filled group comes first, as in EvaluateSceneBlocks; EstimatedBlocksStart relies on the
  // two halves being equally long.
  for (const char* group : {"filled", "estimated"}) {
    for (SceneBlockName name : names) {
      name.group = group;
      name.heading += std::string(", ") + group;
      grouped.push_back(name);
    }
  }
  return grouped;
}

std::vector<MarkedBlock> MarkedBlocksOf(const SceneRequest& request) {
  // A group's blocks: "non_occluded" and "all" from one pass, each region's
  // two from one (its all-pixels block first), each range's one.
  std::vector<MarkedBlock> group = {{1, true}, {1, false}};
  for (size_t r = 0; r < request.regions.size(); ++r) {
    const size_t all = group.size();
    group.push_back({all, false});
    group.push_back({all, true});
  }
  const size_t ranges =
      request.disparity_bins.empty() ? 0 : request.disparity_bins.size() + 1;
  // The size is taken before the push, so each range names itself as the holder of its errors.
  for (size_t b = 0; b < ranges; ++b) group.push_back({group.size(), false});
  if (!request.fills_holes) return group;
  std::vector<MarkedBlock> blocks = group;
  for (MarkedBlock block : group) {
    // The second group's indices move up by the length of the first: with seven blocks in a group,
    // its first two point to entry 8 instead of 1.
    block.errors_of += group.size();
    blocks.push_back(block);
  }
  return blocks;
}

bool KeepsMarkedErrors(const SceneRequest& request) {
  // A directory for images turns the keeping off, whatever the request asks for.
  return request.keeps_marked_errors && !request.images.has_directory;
}

bool AreDisparityBinsValid(const std::vector<float>& bounds) {
  if (bounds.empty() || bounds.size() > kMaxDisparityBins) return false;
  for (size_t b = 0; b < bounds.size(); ++b) {
    // The sign test refuses -0 along with the negative bounds, while 0 itself may be the first
    // bound. The bounds must strictly rise, so 10, 10 is refused: it would make a range that no
    // value can fall into.
    if (!std::isfinite(bounds[b]) || std::signbit(bounds[b]) ||
        (b > 0 && !(bounds[b - 1] < bounds[b]))) {
      return false;
    }
  }
  return true;
}

void AskForLowerCounts(const SceneRequest& request, size_t block,
                       ErrorHistogram* histogram) {
  // The list of wanted halves may be shorter than the list of blocks. A block beyond its end gets
  // an empty list, not whatever the reused histogram held before.
  if (block < request.wanted_halves.size()) {
    histogram->wanted_halves = request.wanted_halves[block];
  } else {
    histogram->wanted_halves.clear();
  }
}

size_t EstimatedBlocksStart(const SceneRequest& request) {
  // With one region and filled holes there are eight names, so the estimated blocks start at index
  // 4. Without filling they are the only group and start at 0.
  return request.fills_holes ? SceneBlockNames(request).size() / 2 : 0;
}

bool HasFurtherBlocks(const SceneRequest& request) {
  return request.fills_holes || !request.regions.empty() ||
         !request.disparity_bins.empty();
}

std::string BlockDisplayName(const SceneBlockName& name) {
  return name.group.empty() ? name.id : name.group + "." + name.id;
}

SceneFailure ReadRegionMasks(const SceneRequest& request,
                             SceneEvaluation* evaluation,
                             std::string* message) {
  const FloatImage& truth = evaluation->ground_truth;
  evaluation->region_masks.resize(request.regions.size());
  for (size_t r = 0; r < request.regions.size(); ++r) {
    const SceneRegion& region = request.regions[r];
    const std::string role = "region " + region.name + " mask";
    uint32_t width = 0;
    uint32_t height = 0;
    // An array is used only when the request has arrays, their list reaches this region and its
    // pixels are not null; otherwise the mask is read from the region's path.
    const GrayImageView* array = request.arrays &&
                                         r < request.arrays->regions.size() &&
                                         request.arrays->regions[r].pixels
                                     ? &request.arrays->regions[r]
                                     : nullptr;
    // An array of another size leaves this value as it is, and so ends in the same size message as
    // a file of another size.
    PngReadResult read = PngReadResult::kOtherSize;
    if (!array) {
      read = ReadPngGrayImage(region.path, InputOpening::kRegularFile,
                              truth.width, truth.height,
                              &evaluation->region_masks[r], &width, &height);
    } else if (array->width == truth.width && array->height == truth.height) {
      // The length comes from the ground truth, which is right only because both sizes have just
      // been found equal.
      evaluation->region_masks[r].assign(array->pixels,
                                         array->pixels + truth.pixels.size());
      read = PngReadResult::kRead;
    } else {
      width = static_cast<uint32_t>(array->width);
      height = static_cast<uint32_t>(array->height);
    }
    switch (read) {
      case PngReadResult::kRead:
        // This goes on with the next region, not just past the switch; the other cases return, so
        // the first region that fails decides the message.
        continue;
      case PngReadResult::kOtherSize: {
        const MismatchedSizes sizes{width, height, truth.width, truth.height};
        *message = SizeMismatchMessage(role, &sizes);
        return SceneFailure::kRegion;
      }
      case PngReadResult::kNotRegularFile:
        *message = UnreadableFileMessage(role, region.path, kNotRegularFile);
        return SceneFailure::kRegion;
      case PngReadResult::kUnreadable:
        *message = UnreadableFileMessage(role, region.path, "");
        return SceneFailure::kRegion;
    }
  }
  return SceneFailure::kNone;
}

void EvaluateSceneBlocks(const SceneRequest& request,
                         SceneEvaluation* evaluation) {
  // The coverage is the first value of a block.
  evaluation->density = evaluation->all.front();
  std::vector<MetricValues>& blocks = evaluation->blocks;
  std::vector<ErrorHistogram>& block_errors = evaluation->block_errors;
  blocks.clear();
  block_errors.clear();
  // With nothing beyond the two blocks already evaluated they are copied as they are, and
  // `marked_errors` keeps what the first pass left there.
  if (!HasFurtherBlocks(request)) {
    blocks = {evaluation->non_occluded, evaluation->all};
    block_errors = {evaluation->non_occluded_errors, evaluation->all_errors};
    return;
  }
  // The errors of the pass that read the maps (the first two blocks of the
  // group "estimated"), which the groups' own follow.
  std::vector<float> read_errors;
  if (!evaluation->marked_errors.empty()) {
    // Entry 1 belongs to the block over all pixels, which holds the errors for the non-occluded
    // block too. It is moved out now because the whole list is replaced at the end.
    read_errors = std::move(evaluation->marked_errors[1]);
  }
  std::vector<std::vector<float>> marked;
  FloatImage& truth_buffer = evaluation->block_truth;
  if (request.fills_holes) {
    FloatImage& filled = evaluation->filled;
    // The filled map goes into a buffer of its own, since the estimated group below still needs
    // the reconstruction with its holes.
    FillHoles(evaluation->reconstruction, &filled);
    MetricValues non_occluded;
    MetricValues all;
    ErrorHistogram non_occluded_errors;
    ErrorHistogram all_errors;
    // The filled group leads the list, so its first two blocks have the indices 0 and 1.
    AskForLowerCounts(request, 0, &non_occluded_errors);
    AskForLowerCounts(request, 1, &all_errors);
    // EvaluateGroup expects the entries of a group's first two blocks to be there already: an
    // empty one for the non-occluded block, then the one this pass fills.
    marked.resize(2);
    EvaluatePass(request, *evaluation, filled, evaluation->ground_truth,
                 &non_occluded, &all, &non_occluded_errors, &all_errors,
                 &marked[1]);
    EvaluateGroup(request, *evaluation, filled, non_occluded, all,
                  non_occluded_errors, all_errors, &truth_buffer, &blocks,
                  &block_errors, &marked);
  }
  // The same pair for the estimated group, added after all entries of the filled one, so that it
  // lands at the index where that group's blocks start.
  marked.emplace_back();
  marked.push_back(std::move(read_errors));
  EvaluateGroup(request, *evaluation, evaluation->reconstruction,
                evaluation->non_occluded, evaluation->all,
                evaluation->non_occluded_errors, evaluation->all_errors,
                &truth_buffer, &blocks, &block_errors, &marked);
  if (KeepsMarkedErrors(request)) evaluation->marked_errors = std::move(marked);
}
