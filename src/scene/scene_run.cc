#include "scene/scene_run.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>

#include "evaluation/disparity_evaluation.h"
#include "evaluation/evaluation_totals.h"
#include "evaluation/thread_start.h"
#include "evaluation/threaded_evaluation.h"
#include "io/directories.h"
#include "io/file_identity.h"
#include "io/output_path.h"
#include "io/pfm_reader.h"
#include "io/png_messages.h"
#include "io/png_reader.h"
#include "io/png_writer.h"
#include "scene/scene_blocks.h"
#include "scene/scene_inputs.h"
#include "scene/scene_messages.h"
#include "visualization/scene_images.h"

namespace {

SceneFailure Fail(SceneFailure failure, const std::string& text,
                  std::string* message) {
  *message = text;
  return failure;
}

// Prints what libpng would have printed itself, as it would: unbuffered
// on standard error.
void ReleasePngMessages(const std::string& text) {
  if (!text.empty()) std::fputs(text.c_str(), stderr);
}

SceneFailure ReconstructionFailure(const SceneRequest& request,
                                   const std::string& error,
                                   std::string* message) {
  return Fail(SceneFailure::kReconstruction,
              UnreadableFileMessage("reconstruction PFM",
                                    request.reconstruction_path, error),
              message);
}

SceneFailure GroundTruthFailure(const SceneRequest& request,
                                const std::string& error,
                                std::string* message) {
  return Fail(SceneFailure::kGroundTruth,
              UnreadableFileMessage("ground truth PFM",
                                    request.ground_truth_path, error),
              message);
}

SceneFailure CheckSizes(const SceneEvaluation& evaluation,
                        std::string* message) {
  if (evaluation.reconstruction.width == evaluation.ground_truth.width &&
      evaluation.reconstruction.height == evaluation.ground_truth.height) {
    return SceneFailure::kNone;
  }
  return Fail(SceneFailure::kSizes,
              SizeMismatchMessage("reconstruction image", nullptr), message);
}

SceneFailure ReadMaps(const SceneRequest& request, SceneEvaluation* evaluation,
                      std::string* message) {
  std::string error;
  if (!ReadPfmImage(request.reconstruction_path, request.max_pixels,
                    &evaluation->reconstruction, &error)) {
    return ReconstructionFailure(request, error, message);
  }
  if (!ReadPfmImage(request.ground_truth_path, request.max_pixels,
                    &evaluation->ground_truth, &error)) {
    return GroundTruthFailure(request, error, message);
  }
  return CheckSizes(*evaluation, message);
}

SceneFailure ReadMask(const SceneRequest& request, SceneEvaluation* evaluation,
                      std::string* message) {
  switch (ReadPngGrayImage(request.mask_path, evaluation->ground_truth.width,
                           evaluation->ground_truth.height,
                           &evaluation->mask)) {
    case PngReadResult::kRead:
      return SceneFailure::kNone;
    case PngReadResult::kOtherSize:
      return Fail(SceneFailure::kMaskSize,
                  SizeMismatchMessage(kMaskRole, nullptr), message);
    case PngReadResult::kUnreadable:
    case PngReadResult::kNotRegularFile:  // not with kAnyFile
      break;
  }
  return Fail(SceneFailure::kMask,
              UnreadableFileMessage(kMaskRole, request.mask_path, ""), message);
}

// The non-occluded pixels come from a second ground truth or a mask.
SceneFailure ReadNonOccludedPixels(const SceneRequest& request,
                                   SceneEvaluation* evaluation,
                                   std::string* message) {
  if (request.has_non_occluded_ground_truth) {
    return ReadNonOccludedGroundTruth(request, evaluation, message);
  }
  if (request.inputs == SceneInputs::kPfmOnly) {
    return ReadMask(request, evaluation, message);
  }
  return ReadMaskNamingItsFormat(request, evaluation, message);
}

// The mask as read before the ground truth's size is known: its header's
// size, when the header can be read, and the outcome of decoding it at that
// size, which is tried only where it may be the maps' size.
struct MaskOfAnySize {
  bool has_header = false;
  uint32_t width = 0;
  uint32_t height = 0;
  PngReadResult decoded = PngReadResult::kUnreadable;
  // What libpng would have printed, held until it is known how much of it
  // one thread would print, and how much of it came before the header's
  // size was looked at.
  std::string libpng_text;
  size_t libpng_header_bytes = 0;
};

void ReadMaskOfAnySize(const SceneRequest& request, GrayImage* mask,
                       MaskOfAnySize* read, ReadyRows* ready) {
  HoldPngMessagesOnThisThread(&read->libpng_text);
  read->decoded =
      ReadPngGrayImageUpTo(request.mask_path, request.max_pixels, mask,
                           &read->width, &read->height, ready);
  read->libpng_header_bytes = HeldPngMessagesBeforeHeader();
  HoldPngMessagesOnThisThread(nullptr);
  // No PNG is 0 wide, so a width says the header was read.
  read->has_header = read->width != 0;
}

// What libpng printed in one thread's read of the mask at the ground
// truth's size: all of this read's lines where the header has that size,
// else those up to the header, where one thread stops.
std::string MaskLibpngText(const MaskOfAnySize& read,
                           const FloatImage& ground_truth) {
  const bool is_decoded_by_one_thread =
      read.has_header &&
      read.width == static_cast<uint32_t>(ground_truth.width) &&
      read.height == static_cast<uint32_t>(ground_truth.height);
  return is_decoded_by_one_thread
             ? read.libpng_text
             : read.libpng_text.substr(0, read.libpng_header_bytes);
}

// What ReadMask gives for a mask read by ReadMaskOfAnySize: the header's
// size is checked against the ground truth's first, as there.
SceneFailure CheckMaskOfAnySize(const SceneRequest& request,
                                const MaskOfAnySize& read,
                                const FloatImage& ground_truth,
                                std::string* message) {
  if (read.has_header &&
      (read.width != static_cast<uint32_t>(ground_truth.width) ||
       read.height != static_cast<uint32_t>(ground_truth.height))) {
    return Fail(SceneFailure::kMaskSize,
                SizeMismatchMessage(kMaskRole, nullptr), message);
  }
  if (read.decoded == PngReadResult::kRead) return SceneFailure::kNone;
  return Fail(SceneFailure::kMask,
              UnreadableFileMessage(kMaskRole, request.mask_path, ""), message);
}

// Starts `work` on a thread of its own, or runs it here when no thread can
// be started; true when it was started.
template <typename Work>
bool StartWork(Work& work, pthread_t* thread) {
  if (StartThread(&work, thread)) return true;
  work();
  return false;
}

// What runs on the inputs while the mask is still decoded: given the rows
// decoded so far, once the maps are read and the mask's header has their
// size.
using EarlyEvaluation = std::function<void(ReadyRows*)>;

// Reads the reconstruction and the mask on threads of their own while this
// one reads the ground truth. The mask's size is checked against the ground
// truth's once both are read, before its pixels count, as in one thread.
// The failure reported is the one a single thread meets first, in the same
// order: reconstruction, ground truth, sizes, mask. `evaluate`, when not
// null, runs as soon as the mask's memory is in place, and `*is_evaluated`
// says whether it ran; its outcome is the scene's only where no failure is
// reported.
SceneFailure ReadInputsAtOnce(const SceneRequest& request,
                              SceneEvaluation* evaluation, std::string* message,
                              const EarlyEvaluation* evaluate,
                              bool* is_evaluated) {
  bool is_reconstruction_read = false;
  std::string reconstruction_error;
  auto read_reconstruction = [&] {
    is_reconstruction_read =
        ReadPfmImage(request.reconstruction_path, request.max_pixels,
                     &evaluation->reconstruction, &reconstruction_error);
  };
  MaskOfAnySize mask;
  ReadyRows mask_rows;
  auto read_mask = [&] {
    ReadMaskOfAnySize(request, &evaluation->mask, &mask, &mask_rows);
    MarkRowsEnded(&mask_rows);
  };
  pthread_t reconstruction_reader;
  pthread_t mask_reader;
  const bool is_reconstruction_started =
      StartWork(read_reconstruction, &reconstruction_reader);
  const bool is_mask_started = StartWork(read_mask, &mask_reader);
  std::string truth_error;
  const bool is_truth_read =
      ReadPfmImage(request.ground_truth_path, request.max_pixels,
                   &evaluation->ground_truth, &truth_error);
  if (is_reconstruction_started) pthread_join(reconstruction_reader, nullptr);
  *is_evaluated = false;
  if (evaluate && is_reconstruction_read && is_truth_read &&
      CheckSizes(*evaluation, message) == SceneFailure::kNone &&
      WaitUntilPlaced(&mask_rows) &&
      mask.width == static_cast<uint32_t>(evaluation->ground_truth.width) &&
      mask.height == static_cast<uint32_t>(evaluation->ground_truth.height)) {
    (*evaluate)(&mask_rows);
    *is_evaluated = true;
  }
  if (is_mask_started) pthread_join(mask_reader, nullptr);
  if (!is_reconstruction_read) {
    return ReconstructionFailure(request, reconstruction_error, message);
  }
  if (!is_truth_read) return GroundTruthFailure(request, truth_error, message);
  const SceneFailure failure = CheckSizes(*evaluation, message);
  if (failure != SceneFailure::kNone) return failure;
  ReleasePngMessages(MaskLibpngText(mask, evaluation->ground_truth));
  return CheckMaskOfAnySize(request, mask, evaluation->ground_truth, message);
}

// disparity-eval's three files are read at once on more than one thread,
// where `evaluate` may run before the mask is whole (see
// ReadInputsAtOnce); the batch tool's other formats one after the other.
SceneFailure ReadInputs(const SceneRequest& request,
                        SceneEvaluation* evaluation, std::string* message,
                        const EarlyEvaluation* evaluate, bool* is_evaluated) {
  *is_evaluated = false;
  evaluation->reconstruction_array = FloatImageView();
  evaluation->ground_truth_array = FloatImageView();
  const bool is_single_tool_run = request.inputs == SceneInputs::kPfmOnly &&
                                  !request.has_non_occluded_ground_truth;
  if (request.threads > 1 && is_single_tool_run) {
    return ReadInputsAtOnce(request, evaluation, message, evaluate,
                            is_evaluated);
  }
  SceneFailure failure =
      request.inputs == SceneInputs::kPfmOnly
          ? ReadMaps(request, evaluation, message)
          : ReadMapsOfEveryFormat(request, evaluation, message);
  if (failure != SceneFailure::kNone) return failure;
  return ReadNonOccludedPixels(request, evaluation, message);
}

// Draws the image of entry `index` into `image` as a single thread would
// have it: an image painted over the one before is drawn over the same
// images, from the last one that is not.
void DrawImage(const SceneRequest& request, const SceneImageList& images,
               const SceneMaps& maps, int index, RgbImage* image) {
  int first = index;
  for (int i = index - 1; i >= 0 && images[first].paints_over_previous; --i) {
    if (IsWanted(request.images, images[i].group)) first = i;
  }
  for (int i = first; i <= index; ++i) {
    if (IsWanted(request.images, images[i].group)) {
      DrawSceneImage(images[i], maps, image);
    }
  }
}

bool WriteImage(const SceneRequest& request, const SceneImageEntry& entry,
                const SceneMaps& maps, const RgbImage& image,
                std::vector<std::string>* messages,
                WholeFileGroup* group = nullptr, int key = 0) {
  return WriteImageFiles(
      JoinOutputPath(request.images.directory, entry.file_name),
      maps.ground_truth->width, maps.ground_truth->height, image,
      request.images.has_thumbnails, entry.thumbnail, entry.labels,
      request.images.root, request.images.compression, messages, group, key);
}

// The first image to be written whose path is one of the inputs'.
bool FindImageOverInput(const SceneRequest& request, std::string* path) {
  const PathIdentity inputs[] = {
      IdentifyInput(request.reconstruction_path),
      IdentifyInput(request.ground_truth_path),
      IdentifyInput(request.has_non_occluded_ground_truth
                        ? request.non_occluded_ground_truth_path
                        : request.mask_path)};
  for (const SceneImageEntry& entry : SceneImagesOf(request)) {
    if (!IsWanted(request.images, entry.group)) continue;
    const std::string image =
        JoinOutputPath(request.images.directory, entry.file_name);
    const PathIdentity output = IdentifyOutput(image);
    for (const PathIdentity& input : inputs) {
      if (WouldReplace(output, input)) {
        *path = image;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

SceneFailure EvaluateScene(const SceneRequest& request,
                           SceneEvaluation* evaluation, std::string* message) {
  if (!request.images.has_directory) {
    return EvaluateSceneInputs(request, evaluation, message);
  }
  const SceneFailure failure = CreateVisualizationDirectory(request, message);
  if (failure != SceneFailure::kNone) return failure;
  std::string image;
  if (FindImageOverInput(request, &image)) {
    return Fail(SceneFailure::kImageOverInput,
                "The visualization image would replace an input: " + image,
                message);
  }
  return EvaluateSceneInputs(request, evaluation, message);
}

SceneFailure EvaluateSceneInputs(const SceneRequest& request,
                                 SceneEvaluation* evaluation,
                                 std::string* message) {
  // The label maps and signed errors are only made for the images that
  // show them; the threaded pass gives the metrics alone, the same to the
  // bit.
  const size_t estimated = EstimatedBlocksStart(request);
  AskForLowerCounts(request, estimated, &evaluation->non_occluded_errors);
  AskForLowerCounts(request, estimated + 1, &evaluation->all_errors);
  const bool has_training_images =
      IsWanted(request.images, SceneImageGroup::kTraining);
  // Without images the reconstruction is not needed after the pass, which
  // keeps its errors in the reconstruction's own memory: a metrics run
  // then takes little more than its inputs.
  // The further blocks evaluate the reconstruction again.
  const bool is_metrics_run =
      !request.images.has_directory && !HasFurtherBlocks(request);
  evaluation->marked_errors.clear();
  const bool keeps_errors = KeepsMarkedErrors(request);
  const bool is_split = !has_training_images &&
                        (request.threads > 1 || is_metrics_run || keeps_errors);
  const EarlyEvaluation split_pass = [&](ReadyRows* mask_rows) {
    FloatImage& reconstruction = evaluation->reconstruction;
    const FloatImage& truth = evaluation->ground_truth;
    // Arrays read in place leave the reconstruction's record as the room
    // for the errors.
    const bool is_in_place = evaluation->reconstruction_array.pixels;
    // One thread leaves the marked errors at the front of the scratch,
    // which is not the reconstruction when further blocks read it again.
    float* scratch = nullptr;
    if (is_metrics_run) {
      scratch = reconstruction.pixels.data();
    } else if (keeps_errors) {
      scratch = KeptErrorBuffer(static_cast<size_t>(reconstruction.width) *
                                reconstruction.height);
    }
    EvaluateDisparityOnThreads(
        is_in_place ? evaluation->reconstruction_array : ViewOf(reconstruction),
        is_in_place ? evaluation->ground_truth_array : ViewOf(truth),
        evaluation->mask.data(), request.metrics,
        keeps_errors ? 1 : request.threads, &evaluation->non_occluded,
        &evaluation->all, &evaluation->non_occluded_errors,
        &evaluation->all_errors, scratch, mask_rows);
    if (keeps_errors) {
      // Those of "non_occluded" are among those of "all".
      evaluation->marked_errors.resize(2);
      evaluation->marked_errors[1].assign(
          scratch, scratch + evaluation->all_errors.counts.covered);
    }
  };
  bool is_evaluated = false;
  SceneFailure failure =
      ReadInputs(request, evaluation, message, is_split ? &split_pass : nullptr,
                 &is_evaluated);
  if (failure == SceneFailure::kNone) {
    failure = ReadRegionMasks(request, evaluation, message);
  }
  if (failure != SceneFailure::kNone) return failure;
  if (is_split) {
    if (!is_evaluated) split_pass(nullptr);
    EvaluateSceneBlocks(request, evaluation);
    return SceneFailure::kNone;
  }
  const FloatImage& reconstruction = evaluation->reconstruction;
  const FloatImage& truth = evaluation->ground_truth;
  EvaluateDisparity({reconstruction.width, reconstruction.height,
                     reconstruction.pixels.data()},
                    {truth.width, truth.height, truth.pixels.data()},
                    evaluation->mask.data(), request.metrics,
                    &evaluation->non_occluded, &evaluation->all,
                    has_training_images ? &evaluation->label_maps : nullptr,
                    has_training_images ? &evaluation->signed_errors : nullptr,
                    &evaluation->non_occluded_errors, &evaluation->all_errors);
  EvaluateSceneBlocks(request, evaluation);
  return SceneFailure::kNone;
}

SceneFailure CreateVisualizationDirectory(const SceneRequest& request,
                                          std::string* message) {
  if (CreateDirectories(request.images.directory)) {
    return SceneFailure::kNone;
  }
  return Fail(SceneFailure::kDirectory,
              DirectoryFailureMessage(request.images.directory), message);
}

SceneMaps SceneMapsOf(const SceneEvaluation& evaluation) {
  return MakeSceneMaps(evaluation.reconstruction, evaluation.ground_truth,
                       evaluation.mask, &evaluation.label_maps,
                       &evaluation.signed_errors);
}

std::vector<int> WantedSceneImages(const SceneRequest& request) {
  return WantedImages(request.images, SceneImagesOf(request));
}

SceneImageList SceneImagesOf(const SceneRequest& request) {
  return SceneImagesFor(request.metrics.thresholds);
}

bool WriteSceneImage(const SceneRequest& request, const SceneImageList& images,
                     const SceneMaps& maps, int index, RgbImage* image,
                     std::vector<std::string>* messages, WholeFileGroup* group,
                     int key) {
  DrawImage(request, images, maps, index, image);
  return WriteImage(request, images[index], maps, *image, messages, group, key);
}

SceneFailure WriteSceneImages(const SceneRequest& request,
                              const SceneEvaluation& evaluation,
                              std::vector<std::string>* messages, float* lowest,
                              float* highest) {
  if (!request.images.has_directory) return SceneFailure::kNone;
  SceneMaps maps = SceneMapsOf(evaluation);
  maps.max_disparity = request.metrics.max_disparity;
  maps.color_map = request.color_map;
  if (lowest) *lowest = maps.lowest;
  if (highest) *highest = maps.highest;
  const SceneImageList images = SceneImagesOf(request);
  const std::vector<int> wanted = WantedSceneImages(request);
  // Each thread draws into a buffer of its own and takes the next image
  // until none is left; each image has its own slots for its outcome. One
  // thread draws each image over the one before, as the table allows.
  std::vector<std::vector<std::string>> image_messages(wanted.size());
  std::vector<char> is_written(wanted.size(), 0);
  // On threads, libpng's lines of each image wait for their turn in the
  // table's order, which is one thread's.
  std::vector<std::string> libpng_texts(wanted.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    RgbImage image;
    for (size_t k = next++; k < wanted.size(); k = next++) {
      if (request.threads > 1) {
        HoldPngMessagesOnThisThread(&libpng_texts[k]);
        is_written[k] = WriteSceneImage(request, images, maps, wanted[k],
                                        &image, &image_messages[k]);
        HoldPngMessagesOnThisThread(nullptr);
      } else {
        DrawSceneImage(images[wanted[k]], maps, &image);
        is_written[k] = WriteImage(request, images[wanted[k]], maps, image,
                                   &image_messages[k]);
      }
    }
  };
  RunOnThreads(std::min(static_cast<size_t>(std::max(1, request.threads)),
                        wanted.size()),
               &work);
  for (const std::string& text : libpng_texts) ReleasePngMessages(text);
  SceneFailure failure = SceneFailure::kNone;
  for (size_t k = 0; k < wanted.size(); ++k) {
    for (std::string& line : image_messages[k]) {
      messages->push_back(std::move(line));
    }
    if (!is_written[k]) failure = SceneFailure::kImageWrite;
  }
  return failure;
}

bool WriteImageFiles(const std::string& path, int32_t width, int32_t height,
                     const RgbImage& image, bool has_thumbnail,
                     ThumbnailKind kind, const LabelPalette& labels,
                     const std::string& root, PngCompression compression,
                     std::vector<std::string>* messages, WholeFileGroup* group,
                     int key) {
  // In a group, a file's failure is known when the group is committed.
  const auto write = [&](const std::string& file, int32_t file_width,
                         int32_t file_height, const RgbImage& pixels,
                         int file_key) {
    if (group) {
      WritePngImageInGroup(file, file_width, file_height, true, pixels.data(),
                           compression, file_key, group);
      return true;
    }
    if (WritePngImage(file, file_width, file_height, true, pixels, root,
                      compression)) {
      return true;
    }
    messages->push_back(ImageWriteFailureMessage(file));
    return false;
  };
  bool is_written = write(path, width, height, image, 2 * key);
  const int32_t factor = ThumbnailFactor(width);
  if (!has_thumbnail || factor == 1) return is_written;
  // A thumbnail's buffer is a small fraction of the image's.
  RgbImage thumbnail;
  if (kind == ThumbnailKind::kWorstLabel) {
    ShrinkByWorstLabel(image, width, height, factor, labels, &thumbnail);
  } else {
    ShrinkByMeanColor(image, width, height, factor, &thumbnail);
  }
  const size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = path.substr(folder.size());
  const std::string thumbnail_path = folder + ThumbnailFileName(name);
  if (!write(thumbnail_path, ThumbnailSide(width, factor),
             ThumbnailSide(height, factor), thumbnail, 2 * key + 1)) {
    is_written = false;
  }
  return is_written;
}
