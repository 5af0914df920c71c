/*
 * Fills a scene's evaluation record with a reconstruction, a ground truth and a mask of one common
 * size, each taken from a file or from an array of the request. The maps must be read first: both
 * ways of getting a mask measure it against evaluation->ground_truth. An array given for an input
 * takes the place of its path. The first step that fails ends the reading with one message and a
 * SceneFailure, and what was stored until then stays in the record.
 */
#include "scene/scene_inputs.h"

#include <cmath>

#include "evaluation/scaled_reconstruction.h"
#include "io/file_format.h"
#include "io/file_reading.h"
#include "io/map_reader.h"
#include "io/missing_values.h"
#include "io/png_reader.h"
#include "scene/scene_blocks.h"
#include "scene/scene_messages.h"

namespace {

SceneFailure Fail(SceneFailure failure, const std::string& text,
                  std::string* message) {
  *message = text;
  return failure;
}

std::string SizeMismatch(const std::string& role, int64_t width, int64_t height,
                         const FloatImage& ground_truth) {
  // The initialiser goes by position: the input's own sides first, then the ground truth's, the
  // order in which the message names them.
  const MismatchedSizes sizes{width, height, ground_truth.width,
                              ground_truth.height};
  return SizeMismatchMessage(role, &sizes);
}

// "347" or "347 or 348".
std::string ScaledSizeText(const ScaledSize& size) {
  const std::string lowest = std::to_string(size.lowest);
  return size.lowest == size.highest
             ? lowest
             : lowest + " or " + std::to_string(size.highest);
}

// The sizes FindReconstructionScale takes at `factor`: "(695x555)" when
// each direction has one, else "(347 or 348 by 277 or 278)".
std::string ScaledSizesText(const FloatImage& ground_truth, int32_t factor) {
  // Each direction is worked out alone, so one may have a single size while the other has two; the
  // short form needs both to be single.
  const ScaledSize width = ScaledSizeOf(ground_truth.width, factor);
  const ScaledSize height = ScaledSizeOf(ground_truth.height, factor);
  if (width.lowest == width.highest && height.lowest == height.highest) {
    return SizeText(width.lowest, height.lowest);
  }
  return "(" + ScaledSizeText(width) + " by " + ScaledSizeText(height) + ")";
}

// With --scaled-reconstructions the message names every size it takes.
std::string ReconstructionSizeMismatch(const SceneRequest& request,
                                       const FloatImage& reconstruction,
                                       const FloatImage& ground_truth) {
  std::string text = SizeMismatch("reconstruction image", reconstruction.width,
                                  reconstruction.height, ground_truth);
  if (!request.scales_reconstruction) return text;
  // Takes off the period that SizeMismatchMessage ends its sentence with, so that the sentence can
  // go on; the last piece below puts one back.
  text.pop_back();
  return text + ", nor its half " + ScaledSizesText(ground_truth, 2) +
         " or its quarter " + ScaledSizesText(ground_truth, 4) + ".";
}

// Null when the request has no arrays or this one has no pixels, which makes ReadMap turn to the
// path. The pointer leads into request.arrays and owns nothing.
const FloatImageView* ArrayOf(const SceneRequest& request,
                              FloatImageView SceneArrays::*input) {
  if (!request.arrays || !(request.arrays->*input).pixels) return nullptr;
  return &(request.arrays->*input);
}

// How ReadMap takes an array: copied into the map's record, or viewed
// where it is, the record holding its size and either `count` uninitialised
// pixels (room for the errors) or none.
enum class ArrayUse { kCopy, kViewWithRoom, kView };

// Reads one map of the scene, or takes it from its array as `use` says
// (its view in `in_place`, which may be null for kCopy), refusing one
// that declares more than `max_pixels` pixels; `role` names it in the
// message.
bool ReadMap(const std::string& role, const std::string& path,
             const FloatImageView* array, int64_t max_pixels, ArrayUse use,
             FloatImage* image, FloatImageView* in_place,
             std::string* message) {
  if (array) {
    // The cast comes before the product, so that it is formed in size_t and not in the type of the
    // sides.
    const size_t count = static_cast<size_t>(array->width) * array->height;
    // Checked before the record is resized or filled, so a refused array costs no memory. Exactly
    // max_pixels pixels are still taken.
    if (static_cast<int64_t>(count) > max_pixels) {
      *message =
          "Cannot take the " + role + " array: " + PixelLimitReason(max_pixels);
      return false;
    }
    // The record gets the size even when it gets no pixels, because later size checks look at the
    // records and not at the views.
    image->width = array->width;
    image->height = array->height;
    if (use == ArrayUse::kCopy) {
      image->pixels.assign(array->pixels, array->pixels + count);
      return true;
    }
    // The record keeps its memory from scene to scene.
    image->pixels.resize(use == ArrayUse::kViewWithRoom ? count : 0);
    *in_place = *array;
    return true;
  }
  MapFileFormat format = MapFileFormat::kUnknown;
  std::string error;
  if (ReadMapFile(path, max_pixels, image, &format, &error)) return true;
  // The format found follows the role: "reconstruction" read as a NumPy file becomes
  // "reconstruction NumPy". With an empty name the role stands alone, without a trailing space.
  const std::string name = MapFileFormatName(format);
  *message = UnreadableFileMessage(name.empty() ? role : role + " " + name,
                                   path, error);
  return false;
}

}  // namespace

bool ArraysAreReadInPlace(const SceneRequest& request) {
  // A map viewed in place has no values in its record, so each condition rules out a step that
  // would read or change them there. ReadNonOccludedGroundTruth, for one, looks up
  // ground_truth.pixels for its mask.
  return request.inputs == SceneInputs::kEveryFormat &&
         ArrayOf(request, &SceneArrays::reconstruction) &&
         ArrayOf(request, &SceneArrays::ground_truth) &&
         !request.images.has_directory && !HasFurtherBlocks(request) &&
         !request.has_ground_truth_invalid && !request.scales_reconstruction &&
         !request.has_non_occluded_ground_truth;
}

SceneFailure ReadMapsOfEveryFormat(const SceneRequest& request,
                                   SceneEvaluation* evaluation,
                                   std::string* message) {
  // These refer to the record's members, not to copies, so they show what the reads and the
  // enlargement below put there.
  const FloatImage& reconstruction = evaluation->reconstruction;
  const FloatImage& ground_truth = evaluation->ground_truth;
  // Decided once for both maps, so that either both are viewed or both are copied.
  const bool is_in_place = ArraysAreReadInPlace(request);
  if (!ReadMap("reconstruction", request.reconstruction_path,
               ArrayOf(request, &SceneArrays::reconstruction),
               request.max_pixels,
               is_in_place ? ArrayUse::kViewWithRoom : ArrayUse::kCopy,
               &evaluation->reconstruction, &evaluation->reconstruction_array,
               message)) {
    return SceneFailure::kReconstruction;
  }
  if (!ReadMap("ground truth", request.ground_truth_path,
               ArrayOf(request, &SceneArrays::ground_truth), request.max_pixels,
               is_in_place ? ArrayUse::kView : ArrayUse::kCopy,
               &evaluation->ground_truth, &evaluation->ground_truth_array,
               message)) {
    return SceneFailure::kGroundTruth;
  }
  // Once here, the mark of a missing value is what every later step,
  // images included, takes for no ground truth.
  if (request.has_ground_truth_invalid) {
    MarkMissingValues(request.ground_truth_invalid, &evaluation->ground_truth);
  }
  // Set without condition, so that a record used for an earlier scene does not keep that scene's
  // factor.
  evaluation->scale = 1;
  if (request.scales_reconstruction) {
    const int32_t factor = ScaleFactor(FindReconstructionScale(
        reconstruction, ground_truth.width, ground_truth.height));
    // Any other factor leaves the reconstruction as it was read, and the size check below then
    // accepts or refuses it.
    if (factor > 1) {
      // A separate image, since the smaller reconstruction is still being read while this one is
      // filled.
      FloatImage enlarged;
      EnlargeReconstruction(reconstruction, factor, ground_truth.width,
                            ground_truth.height, &enlarged);
      evaluation->reconstruction = std::move(enlarged);
      evaluation->scale = factor;
    }
  }
  // Comes after the enlargement, which is what can make a smaller reconstruction fit.
  if (reconstruction.width != ground_truth.width ||
      reconstruction.height != ground_truth.height) {
    return Fail(
        SceneFailure::kSizes,
        ReconstructionSizeMismatch(request, reconstruction, ground_truth),
        message);
  }
  return SceneFailure::kNone;
}

SceneFailure ReadMaskNamingItsFormat(const SceneRequest& request,
                                     SceneEvaluation* evaluation,
                                     std::string* message) {
  const FloatImage& ground_truth = evaluation->ground_truth;
  // Not the ground truth's pixels: an array read in place leaves none.
  const size_t count =
      static_cast<size_t>(ground_truth.width) * ground_truth.height;
  // Asked first, so it outweighs a mask array and the path. Each pixel gets 255, the value
  // ReadNonOccludedGroundTruth gives a non-occluded one.
  if (request.arrays && request.arrays->has_no_mask) {
    evaluation->mask.assign(count, 255);
    return SceneFailure::kNone;
  }
  if (request.arrays && request.arrays->mask.pixels) {
    const GrayImageView& mask = request.arrays->mask;
    // Must come before the copy, which takes `count` values by the ground truth's size whatever
    // size the mask has.
    if (mask.width != ground_truth.width ||
        mask.height != ground_truth.height) {
      return Fail(SceneFailure::kMaskSize,
                  SizeMismatch("Non-occluded mask", mask.width, mask.height,
                               ground_truth),
                  message);
    }
    evaluation->mask.assign(mask.pixels, mask.pixels + count);
    return SceneFailure::kNone;
  }
  // Receive the mask's own size, which the message for kOtherSize names beside the ground truth's.
  uint32_t width = 0;
  uint32_t height = 0;
  switch (ReadPngGrayImage(request.mask_path, InputOpening::kRegularFile,
                           ground_truth.width, ground_truth.height,
                           &evaluation->mask, &width, &height)) {
    case PngReadResult::kRead:
      return SceneFailure::kNone;
    case PngReadResult::kOtherSize:
      return Fail(SceneFailure::kMaskSize,
                  SizeMismatch(kMaskRole, width, height, ground_truth),
                  message);
    case PngReadResult::kNotRegularFile:
      *message =
          UnreadableFileMessage(kMaskRole, request.mask_path, kNotRegularFile);
      return SceneFailure::kMask;
    case PngReadResult::kUnreadable:
      break;
  }
  std::string head;
  // The file's head is looked at only once decoding has failed. If it cannot be read, or is that
  // of a PNG that did not decode, the reason stays empty and the message ends after the path.
  const bool is_other_format = ReadFileHeadAt(request.mask_path, &head) &&
                               SniffFileFormat(head) != FileFormat::kPng;
  *message = UnreadableFileMessage(kMaskRole, request.mask_path,
                                   is_other_format
                                       ? "Found " + DescribeFileFormat(head) +
                                             "; the mask must be a PNG file."
                                       : "");
  return SceneFailure::kMask;
}

SceneFailure ReadNonOccludedGroundTruth(const SceneRequest& request,
                                        SceneEvaluation* evaluation,
                                        std::string* message) {
  const FloatImage& ground_truth = evaluation->ground_truth;
  // Local, because only the mask made from it is kept.
  FloatImage non_occluded;
  if (!ReadMap("non-occluded ground truth",
               request.non_occluded_ground_truth_path,
               ArrayOf(request, &SceneArrays::non_occluded_ground_truth),
               request.max_pixels, ArrayUse::kCopy, &non_occluded, nullptr,
               message)) {
    // This map stands in for the mask, so its failures carry the mask's codes.
    return SceneFailure::kMask;
  }
  // The loop below uses one index for both maps, so their sizes must agree before it runs.
  if (non_occluded.width != ground_truth.width ||
      non_occluded.height != ground_truth.height) {
    return Fail(SceneFailure::kMaskSize,
                SizeMismatch("non-occluded ground truth", non_occluded.width,
                             non_occluded.height, ground_truth),
                message);
  }
  // The same mark as in the ground truth; left as a finite number, it would make its pixel
  // non-occluded.
  if (request.has_ground_truth_invalid) {
    MarkMissingValues(request.ground_truth_invalid, &non_occluded);
  }
  GrayImage& mask = evaluation->mask;
  mask.resize(non_occluded.pixels.size());
  for (size_t i = 0; i < mask.size(); ++i) {
    // The non-occluded map decides first. With 12.5 in both maps a pixel gets 255, with infinity
    // there and 12.5 in the ground truth 128, and with infinity in both 0. NaN counts as infinity
    // does.
    mask[i] = std::isfinite(non_occluded.pixels[i])   ? 255
              : std::isfinite(ground_truth.pixels[i]) ? 128
                                                      : 0;
  }
  return SceneFailure::kNone;
}
