#ifndef BATCH_SCENE_FOLDERS_H_
#define BATCH_SCENE_FOLDERS_H_

#include <string>
#include <vector>

#include "batch/scene_list.h"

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

#endif  // BATCH_SCENE_FOLDERS_H_
