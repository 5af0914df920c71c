#ifndef SCENE_IMAGE_OUTPUTS_H_
#define SCENE_IMAGE_OUTPUTS_H_

#include <string>
#include <vector>

#include "io/png_writer.h"
#include "io/whole_file.h"
#include "visualization/scene_images.h"

// Which images a run writes, where, and how: the one record that a scene's
// request, the batch tool's options and its check of the outputs all hold,
// so that what a run writes and what it checks cannot part.
struct ImageOutputs {
  // Where the images go: for a scene, its folder of images; for a batch
  // run, the folder of the scene folders. No image without one.
  bool has_directory = false;
  std::string directory;
  // The bad-pixel and error images besides the reconstruction's.
  bool has_training_images = false;
  // The images of the report group ("ground_truth.png", "holes.png").
  bool has_report_images = false;
  // Beside each image wider than kThumbnailMaxWidth, its thumbnail (see
  // ThumbnailFileName), for the batch tool's report.
  bool has_thumbnails = false;
  // The batch tool's: with several methods, a folder per method in each
  // scene's folder; for a scene of exactly two methods, the image that
  // compares their bad pixels in the scene's folder; each scene's left
  // image copied into its folder.
  bool has_method_folders = false;
  bool has_comparison_images = false;
  bool has_left_images = false;
  // How the images are compressed; disparity-eval keeps libpng's default.
  PngCompression compression = PngCompression::kDefault;
  // When not empty, the folder that `directory` lies below: the batch
  // tool's folder of scene folders. The folders between them are the
  // tool's to make and are opened without following a link (see
  // OpenWholeFileBelow), so that a link planted among them, even during the
  // run, cannot send an image elsewhere. disparity-eval follows its
  // directory as given.
  std::string root;
};

// Whether a run of `outputs` writes the images of `group`. The training
// images need a directory to go into; without one the flag changes
// nothing, as on disparity-eval's command line.
bool IsWanted(const ImageOutputs& outputs, SceneImageGroup group);

// The indices in `images` of those a run of `outputs` writes, in list
// order; none without a directory.
std::vector<int> WantedImages(const ImageOutputs& outputs,
                              const SceneImageList& images);

// The file names of an image and, with thumbnails, of its thumbnail, which
// is only written for a wide image but may be.
std::vector<std::string> ImageFileNames(const ImageOutputs& outputs,
                                        const std::string& file_name);

// The file names of every image of `images` a run of `outputs` writes into
// a scene's folder, each followed by its thumbnail's when there are
// thumbnails.
std::vector<std::string> SceneImageFileNames(const ImageOutputs& outputs,
                                             const SceneImageList& images);

#endif  // SCENE_IMAGE_OUTPUTS_H_
