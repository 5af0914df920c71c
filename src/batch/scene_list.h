#ifndef BATCH_SCENE_LIST_H_
#define BATCH_SCENE_LIST_H_

#include <string>
#include <vector>

// One scene of a benchmark: its name, its three input files and its weight
// in the means. The third file is either the mask or, when
// non_occluded_ground_truth_path is not empty, a map whose pixels with a
// value are the non-occluded ones; the other path is empty.
struct BatchScene {
  std::string name;
  std::string reconstruction_path;
  std::string ground_truth_path;
  std::string mask_path;
  double weight = 1;
  std::string non_occluded_ground_truth_path;
};

// Reads a manifest: a tab-separated file whose header line names the
// columns "scene", "reconstruction", "ground_truth", either "mask" or
// "non_occluded_ground_truth", and optionally "weight" (default 1), in any
// order. Relative paths are taken relative to the manifest's folder. Empty
// lines and lines starting with "#" are skipped; a carriage return before a
// line end is dropped.
//
// Scene names must be unique and usable as a folder name: not empty, not
// "." or "..", without "/". Names and paths must be valid UTF-8. Weights
// are finite numbers of at least 0. Returns false with a one-line reason in
// `error` on the first problem.
bool ReadManifest(const std::string& path, std::vector<BatchScene>* scenes,
                  std::string* error);

// Finds the scenes of a benchmark folder: every folder directly under
// `root` that holds the three named files is a scene named after the
// folder, in the sorted order of the names. Exactly one of `mask` and
// `non_occluded_ground_truth` is not empty. Returns false when `root`
// cannot be read, or a scene's name or path is not valid UTF-8.
bool FindScenes(const std::string& root, const std::string& reconstruction,
                const std::string& ground_truth, const std::string& mask,
                const std::string& non_occluded_ground_truth,
                std::vector<BatchScene>* scenes, std::string* error);

// Sets the weights of `scenes` from a tab-separated file of scene names and
// weights (an optional header line "scene<TAB>weight"); scenes it does not
// name keep the weight 1. A name that is no scene is an error.
bool ReadWeights(const std::string& path, std::vector<BatchScene>* scenes,
                 std::string* error);

#endif  // BATCH_SCENE_LIST_H_
