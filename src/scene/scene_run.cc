#include "scene/scene_run.h"

#include "evaluation/disparity_evaluation.h"
#include "io/directories.h"
#include "io/file_identity.h"
#include "io/output_path.h"
#include "io/pfm_reader.h"
#include "io/png_reader.h"
#include "io/png_writer.h"
#include "scene/scene_inputs.h"
#include "visualization/scene_images.h"

namespace {

SceneFailure Fail(SceneFailure failure, const std::string& text,
                  std::string* message) {
  *message = text;
  return failure;
}

// The training images need a directory to go into; without one the flag
// changes nothing, as on disparity-eval's command line.
bool WritesTrainingImages(const SceneRequest& request) {
  return request.has_visualization_directory &&
         request.create_training_visualizations;
}

bool IsWanted(const SceneRequest& request, SceneImageGroup group) {
  switch (group) {
    case SceneImageGroup::kAlways:
      return true;
    case SceneImageGroup::kTraining:
      return WritesTrainingImages(request);
    case SceneImageGroup::kReport:
      return request.has_ground_truth_image;
  }
  return false;
}

SceneFailure ReadMaps(const SceneRequest& request, SceneEvaluation* evaluation,
                      std::string* message) {
  std::string error;
  if (!ReadPfmImage(request.reconstruction_path, request.max_pixels,
                    &evaluation->reconstruction, &error)) {
    return Fail(SceneFailure::kReconstruction,
                "Cannot open or parse the reconstruction PFM file: " +
                    request.reconstruction_path + " (Error: " + error + ")",
                message);
  }
  if (!ReadPfmImage(request.ground_truth_path, request.max_pixels,
                    &evaluation->ground_truth, &error)) {
    return Fail(SceneFailure::kGroundTruth,
                "Cannot open or parse the ground truth PFM file: " +
                    request.ground_truth_path + " (Error: " + error + ")",
                message);
  }
  if (evaluation->reconstruction.width != evaluation->ground_truth.width ||
      evaluation->reconstruction.height != evaluation->ground_truth.height) {
    return Fail(SceneFailure::kSizes,
                "Reconstruction image size does not fit the ground truth "
                "image size.",
                message);
  }
  return SceneFailure::kNone;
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
                  "Non-occluded mask size does not fit the ground truth "
                  "image size.",
                  message);
    case PngReadResult::kUnreadable:
      break;
  }
  return Fail(
      SceneFailure::kMask,
      "Cannot open or parse the non-occluded mask file: " + request.mask_path,
      message);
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

// The first image to be written whose path is one of the inputs'.
bool FindImageOverInput(const SceneRequest& request, std::string* path) {
  const PathIdentity inputs[] = {
      IdentifyInput(request.reconstruction_path),
      IdentifyInput(request.ground_truth_path),
      IdentifyInput(request.has_non_occluded_ground_truth
                        ? request.non_occluded_ground_truth_path
                        : request.mask_path)};
  for (const SceneImageEntry& entry : kSceneImages) {
    if (!IsWanted(request, entry.group)) continue;
    const std::string image =
        JoinOutputPath(request.visualization_directory, entry.file_name);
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
  if (!request.has_visualization_directory) {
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
  SceneFailure failure =
      request.inputs == SceneInputs::kPfmOnly
          ? ReadMaps(request, evaluation, message)
          : ReadMapsOfEveryFormat(request, evaluation, message);
  if (failure != SceneFailure::kNone) return failure;
  failure = ReadNonOccludedPixels(request, evaluation, message);
  if (failure != SceneFailure::kNone) return failure;
  // The label maps and signed errors are only made for the images that
  // show them.
  const bool has_training_images = WritesTrainingImages(request);
  EvaluateDisparity(evaluation->reconstruction, evaluation->ground_truth,
                    evaluation->mask, &evaluation->non_occluded,
                    &evaluation->all,
                    has_training_images ? &evaluation->label_maps : nullptr,
                    has_training_images ? &evaluation->signed_errors : nullptr,
                    &evaluation->non_occluded_errors, &evaluation->all_errors);
  return SceneFailure::kNone;
}

SceneFailure CreateVisualizationDirectory(const SceneRequest& request,
                                          std::string* message) {
  if (CreateDirectories(request.visualization_directory)) {
    return SceneFailure::kNone;
  }
  return Fail(SceneFailure::kDirectory,
              "Cannot create the visualization directory: " +
                  request.visualization_directory,
              message);
}

SceneMaps SceneMapsOf(const SceneEvaluation& evaluation) {
  return MakeSceneMaps(evaluation.reconstruction, evaluation.ground_truth,
                       evaluation.mask, &evaluation.label_maps,
                       &evaluation.signed_errors);
}

SceneFailure WriteSceneImages(const SceneRequest& request,
                              const SceneEvaluation& evaluation,
                              std::vector<std::string>* messages, float* lowest,
                              float* highest) {
  if (!request.has_visualization_directory) return SceneFailure::kNone;
  const SceneMaps maps = SceneMapsOf(evaluation);
  if (lowest) *lowest = maps.lowest;
  if (highest) *highest = maps.highest;
  SceneFailure failure = SceneFailure::kNone;
  RgbImage image;
  for (const SceneImageEntry& entry : kSceneImages) {
    if (!IsWanted(request, entry.group)) continue;
    entry.draw(maps, &image);
    const std::string path =
        JoinOutputPath(request.visualization_directory, entry.file_name);
    if (!WriteImageFiles(path, evaluation.ground_truth.width,
                         evaluation.ground_truth.height, image,
                         request.has_thumbnails, entry.thumbnail, entry.labels,
                         request.folder_link, messages)) {
      failure = SceneFailure::kImageWrite;
    }
  }
  return failure;
}

bool WriteImageFiles(const std::string& path, int32_t width, int32_t height,
                     const RgbImage& image, bool has_thumbnail,
                     ThumbnailKind kind, const LabelPalette& labels,
                     FolderLink folder_link,
                     std::vector<std::string>* messages) {
  bool is_written = true;
  if (!WritePngImage(path, width, height, true, image, folder_link)) {
    messages->push_back("Cannot write the visualization image: " + path);
    is_written = false;
  }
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
  if (!WritePngImage(thumbnail_path, ThumbnailSide(width, factor),
                     ThumbnailSide(height, factor), true, thumbnail,
                     folder_link)) {
    messages->push_back("Cannot write the visualization image: " +
                        thumbnail_path);
    is_written = false;
  }
  return is_written;
}
