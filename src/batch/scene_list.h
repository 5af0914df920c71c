#ifndef BATCH_SCENE_LIST_H_
#define BATCH_SCENE_LIST_H_

#include <string>
#include <vector>

// One scene of a benchmark: its name, its three input files and its weight
// in the means.
struct BatchScene {
  std::string name;
  std::string reconstruction_path;
  std::string ground_truth_path;
  std::string mask_path;
  double weight = 1;
};

// Reads a manifest: a tab-separated file whose header line names the
// columns "scene", "reconstruction", "ground_truth", "mask" and optionally
// "weight" (default 1), in any order. Relative paths are taken relative to
// the manifest's folder. Empty lines and lines starting with "#" are
// skipped; a carriage return before a line end is dropped.
//
// Scene names must be unique and usable as a folder name: not empty, not
// "." or "..", without "/". Weights are finite numbers of at least 0.
// Returns false with a one-line reason in `error` on the first problem.
bool ReadManifest(const std::string& path, std::vector<BatchScene>* scenes,
                  std::string* error);

// Finds the scenes of a benchmark folder: every folder directly under
// `root` that holds the three named files is a scene named after the
// folder, in the sorted order of the names. Returns false when `root`
// cannot be read.
bool FindScenes(const std::string& root, const std::string& reconstruction,
                const std::string& ground_truth, const std::string& mask,
                std::vector<BatchScene>* scenes, std::string* error);

// Sets the weights of `scenes` from a tab-separated file of scene names and
// weights (an optional header line "scene<TAB>weight"); scenes it does not
// name keep the weight 1. A name that is no scene is an error.
bool ReadWeights(const std::string& path, std::vector<BatchScene>* scenes,
                 std::string* error);

#endif  // BATCH_SCENE_LIST_H_
