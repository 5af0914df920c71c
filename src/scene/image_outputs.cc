/*
 * Turns the switches of ImageOutputs into the images and file names of a run. The names are built
 * from the indices that WantedImages picks, so they follow the order of the image list and there
 * are none without a directory.
 */
#include "scene/image_outputs.h"

#include "visualization/thumbnail.h"

bool IsWanted(const ImageOutputs& outputs, SceneImageGroup group) {
  switch (group) {
    case SceneImageGroup::kAlways:
      return true;
    case SceneImageGroup::kTraining:
      return outputs.has_directory && outputs.has_training_images;
    // Unlike the training case, this one does not look at the directory: WantedImages has already
    // returned when there is none.
    case SceneImageGroup::kReport:
      return outputs.has_report_images;
  }
  return false;
}

std::vector<int> WantedImages(const ImageOutputs& outputs,
                              const SceneImageList& images) {
  std::vector<int> wanted;
  if (!outputs.has_directory) return wanted;
  for (size_t i = 0; i < images.size(); ++i) {
    if (IsWanted(outputs, images[i].group)) {
      wanted.push_back(static_cast<int>(i));
    }
  }
  return wanted;
}

std::vector<std::string> ImageFileNames(const ImageOutputs& outputs,
                                        const std::string& file_name) {
  std::vector<std::string> names = {file_name};
  if (outputs.has_thumbnails) names.push_back(ThumbnailFileName(file_name));
  return names;
}

std::vector<std::string> SceneImageFileNames(const ImageOutputs& outputs,
                                             const SceneImageList& images) {
  std::vector<std::string> names;
  for (const int index : WantedImages(outputs, images)) {
    // The loop runs over a vector made for this call alone, so its strings can be moved out.
    for (std::string& name : ImageFileNames(outputs, images[index].file_name)) {
      names.push_back(std::move(name));
    }
  }
  return names;
}
