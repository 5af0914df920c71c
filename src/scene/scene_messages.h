#ifndef SCENE_SCENE_MESSAGES_H_
#define SCENE_SCENE_MESSAGES_H_

#include <cstdint>
#include <string>

// The fixed texts of a scene's failures, which disparity-eval, the batch
// tool and the Python module all give: each is built here and nowhere else.

// The role of the mask in its messages ("Cannot open or parse the
// non-occluded mask file: ...", "Non-occluded mask size ...").
constexpr char kMaskRole[] = "non-occluded mask";

// "Cannot open or parse the ROLE file: PATH", with " (Error: REASON)" after
// it when `reason` is not empty. ROLE names the file and, where known, its
// format: "reconstruction PFM", "non-occluded mask", "region sky mask".
std::string UnreadableFileMessage(const std::string& role,
                                  const std::string& path,
                                  const std::string& reason);

// The sizes a size mismatch names: the map's or mask's, then the ground
// truth's.
struct MismatchedSizes {
  int64_t width = 0;
  int64_t height = 0;
  int64_t truth_width = 0;
  int64_t truth_height = 0;
};

// "ROLE size does not fit the ground truth image size.", or with `sizes`
// (which may be null) "ROLE size (3x2) does not fit the ground truth image
// size (2x3).", the role's first letter made a capital: "reconstruction
// image" gives "Reconstruction image size ...".
std::string SizeMismatchMessage(const std::string& role,
                                const MismatchedSizes* sizes);

// "(3x2)".
std::string SizeText(int64_t width, int64_t height);

// The visualization directory, or a scene's folder in it, cannot be made.
std::string DirectoryFailureMessage(const std::string& directory);

// An image, or its thumbnail, cannot be written.
std::string ImageWriteFailureMessage(const std::string& path);

#endif  // SCENE_SCENE_MESSAGES_H_
