#ifndef BATCH_SCENE_LIST_H_
#define BATCH_SCENE_LIST_H_

#include <string>
#include <vector>

#include "scene/scene_arrays.h"
#include "scene/scene_run.h"

// One scene of a benchmark: its name, its three input files and its weight
// in the means. The third file is either the mask or, when
// non_occluded_ground_truth_path is not empty, a map whose pixels with a
// value are the non-occluded ones; the other path is then empty. `failure`
// is set for a scene that is known to fail before any input is read (a
// folder that lacks some of the files); it is then the scene's message.
//
// A benchmark may hold several methods: then each scene has one entry per
// method, all of one scene next to each other, and `method` names it. With
// a single method it may be empty.
struct BatchScene {
  std::string name;
  std::string method;
  std::string reconstruction_path;
  std::string ground_truth_path;
  std::string mask_path;
  double weight = 1;
  std::string non_occluded_ground_truth_path;
  // The masks of the run's regions, every scene's in the same order, and
  // the file of the method's run time on the scene (empty for none).
  std::vector<SceneRegion> regions;
  std::string runtime_path;
  // The scene's left input image, shown in the report (empty for none);
  // every entry of a scene names the same one. It is no input of the
  // evaluation: a scene whose image is missing is evaluated all the same.
  std::string image_path;
  std::string failure;
  // Inputs held in memory in place of files (the Python module's arrays),
  // each one's path then empty; see SceneArrays. The memory outlives the
  // run. With `has_runtime_value`, the run time is `runtime_value` seconds
  // instead of a file's.
  SceneArrays arrays;
  // The names (as NamedInputsOf gives them) of the inputs given as arrays,
  // which stay known once the arrays are let go.
  std::vector<std::string> array_inputs;
  bool has_runtime_value = false;
  double runtime_value = 0;
};

// Whether the scene's non-occluded pixels come from a non-occluded ground
// truth (a file or an array) rather than a mask.
bool HasNonOccludedGroundTruth(const BatchScene& scene);

// Whether the scene has a run time, from a file or as a value.
bool HasRuntime(const BatchScene& scene);

// The names of the tables' rows of means, which no scene may take.
constexpr char kWeightedMeanName[] = "weighted mean";
constexpr char kPooledMeanName[] = "pooled mean";

// The longest file name a folder can hold, which a scene's folder of images
// must fit in.
constexpr size_t kMaxFolderNameBytes = 255;

// The name of a region's mask among a scene's inputs (NamedInputsOf) and
// of its manifest column: "region:NAME".
constexpr char kRegionInputPrefix[] = "region:";

// The input files of `scene` under the names the JSON gives them:
// "reconstruction", "ground_truth", then "mask" or
// "non_occluded_ground_truth", whichever the scene has, then
// "region:NAME" for each region in its order and "runtime" when the scene
// has a run time file; an input held in memory (see SceneArrays) has no
// path and is left out. `path` points into `scene`.
struct NamedInput {
  std::string name;
  const std::string* path;
};
std::vector<NamedInput> NamedInputsOf(const BatchScene& scene);

#endif  // BATCH_SCENE_LIST_H_
