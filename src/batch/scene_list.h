#ifndef BATCH_SCENE_LIST_H_
#define BATCH_SCENE_LIST_H_

#include <string>
#include <vector>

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
};

// The names of the tables' rows of means, which no scene may take.
constexpr char kWeightedMeanName[] = "weighted mean";
constexpr char kPooledMeanName[] = "pooled mean";

// The columns a manifest reads, in this order of their slots: "scene",
// "reconstruction", "ground_truth", "mask", "non_occluded_ground_truth",
// "weight", "method", "runtime" and "image"; beside them any number of
// "region:NAME". The Python module's scene dicts take the same keys, with
// the regions as one dict.
constexpr const char* kManifestColumnNames[] = {"scene",
                                                "reconstruction",
                                                "ground_truth",
                                                "mask",
                                                "non_occluded_ground_truth",
                                                "weight",
                                                "method",
                                                "runtime",
                                                "image"};
constexpr int kManifestColumnCount = 9;

// The longest file name a folder can hold, which a scene's folder of images
// must fit in.
constexpr size_t kMaxFolderNameBytes = 255;

// Tells whether a manifest path names standard input: "-", or
// "/dev/stdin", whose folder /dev says nothing about where the scenes are.
bool NamesStandardInput(const std::string& path);

// Reads a manifest: a tab-separated file whose header line names the
// columns "scene", "reconstruction", "ground_truth", either "mask" or
// "non_occluded_ground_truth" (not both), and optionally "weight" (default
// 1), "method", "runtime" (the file of the method's run time on the scene),
// "image" (the scene's left input image; empty for none, and the same on
// every line of a scene) and any number of "region:NAME" (the scene's mask
// of region NAME, see
// RegionNameProblem), in any order, each once; columns of other names are
// ignored. Every scene has the regions in the order of their columns, and
// its region and run-time paths must not be empty. With a method column, a
// scene has a line per method, each with the same weight; the entries are
// ordered by scene (in the order the scenes first appear), then by method
// (likewise). `path`
// "-" or "/dev/stdin" reads standard input (NamesStandardInput). Relative
// paths are taken relative to the manifest's folder (the working directory
// for standard input). Empty lines
// are skipped; every other line is a record, also one that starts with "#".
// A carriage return before a line end is dropped; a UTF-8 byte-order mark
// at the start is skipped and a UTF-16 file refused. Lines are read one at
// a time, and one with more fields than the header is refused as soon as
// that shows, so a hostile file costs little more memory than its header
// and its scenes.
//
// Scene names (with a method column: scene and method pairs) must be
// unique, and scene and method names usable as a folder name: not empty, not
// "." or "..", without "/" or a NUL byte, and not "weighted mean". Names
// and paths must be valid UTF-8. Weights are plain decimal numbers of at
// least 0 (see ParseWeight). Each line is checked as scene_check.h says.
// Returns false with a one-line reason in `error` on the first problem; there
// must be at least one scene.
bool ReadManifest(const std::string& path, std::vector<BatchScene>* scenes,
                  std::string* error);

// The file names that every scene folder of a benchmark holds besides the
// reconstructions: the ground truth, exactly one of the mask and the
// non-occluded ground truth (the other is empty), and the masks of the
// regions, each a name (see RegionNameProblem) and a file name, in the
// order every scene takes them.
struct SceneFileNames {
  std::string ground_truth;
  std::string mask;
  std::string non_occluded_ground_truth;
  std::vector<SceneRegion> regions = {};
  // The left input image's file name, empty for none; a folder without it
  // is a scene all the same.
  std::string image = {};
};

// A method of a benchmark folder: its name and the file names of its
// reconstruction and of its run time (empty for none) in each scene folder.
// The run time is the method's own, so each method names its file.
struct FolderMethod {
  std::string name;
  std::string reconstruction;
  std::string runtime = {};
};

// Finds the scenes of a benchmark folder: every folder directly under
// `root` that holds the named files is a scene named after the folder, in
// the sorted order of the names, with `method` as its method (its name may
// be empty). Only the three maps decide whether a folder is a scene: without
// any of them there is nothing to evaluate, so a folder that holds only a
// region's mask or a run time is none. A folder that holds some of the maps
// but not every file, or whose files cannot be checked, and an entry that
// cannot be followed, are scenes that fail with a message naming the
// missing files (the maps, then the regions, then the run time) or the
// reason. Returns false when
// `root` cannot be read, when no folder holds all the files, when a region
// name is not one (see RegionNameProblem) or appears twice, when a folder's
// name has a tab, line feed or carriage return or is "weighted mean", or
// when a scene's name or path is not valid UTF-8.
bool FindScenes(const std::string& root, const FolderMethod& method,
                const SceneFileNames& files, std::vector<BatchScene>* scenes,
                std::string* error);

// FindScenes for several methods: a folder that holds any of the maps is a
// scene, with an entry per method in the order of `methods`; an entry
// whose folder lacks its reconstruction, the ground truth, the third file,
// a region's mask or its run time fails with a message naming the missing
// files. Returns false as FindScenes does, when no entry has all its files.
bool FindMethodScenes(const std::string& root,
                      const std::vector<FolderMethod>& methods,
                      const SceneFileNames& files,
                      std::vector<BatchScene>* scenes, std::string* error);

// Why a name cannot be a region's, or "" when it can. Region names become
// the names of blocks beside "non_occluded", "all" and those of the ranges
// of disparity, and keys beside a scene's own in the JSON, CSV and Python
// results, so they are 1 to 64 lower-case letters, digits and underscores,
// starting with a letter, and none of the names those already use: no
// "NAME_non_occluded" (the non-occluded block of region NAME), nothing
// starting with "disparity_", nor "non_occluded", "all", "scene", "method",
// "inputs", "weight", "evaluated", "messages", "error_curve", "density",
// "scale", "time", "time_per_mp", "filled", "estimated" or "counts".
std::string RegionNameProblem(const std::string& name);

// Sets the weights of `scenes` from a tab-separated file of scene names and
// weights (an optional header line "scene<TAB>weight" first), for every
// method of a scene; scenes it does not name keep the weight 1. Read like a
// manifest. A name that is no scene, or that has a weight already, is an error.
bool ReadWeights(const std::string& path, std::vector<BatchScene>* scenes,
                 std::string* error);

// The input files of `scene` under the names the JSON gives them:
// "reconstruction", "ground_truth", then "mask" or
// "non_occluded_ground_truth", whichever the scene has, then
// "region:NAME" for each region in its order and "runtime" when the scene
// has a run time. `path` points into `scene`.
struct NamedInput {
  std::string name;
  const std::string* path;
};
std::vector<NamedInput> NamedInputsOf(const BatchScene& scene);

#endif  // BATCH_SCENE_LIST_H_
