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
  std::string failure;
};

// The name of the tables' last row, which no scene may take.
constexpr char kWeightedMeanName[] = "weighted mean";

// The longest file name a folder can hold, which a scene's folder of images
// must fit in.
constexpr size_t kMaxFolderNameBytes = 255;

// Reads a manifest: a tab-separated file whose header line names the
// columns "scene", "reconstruction", "ground_truth", either "mask" or
// "non_occluded_ground_truth" (not both), and optionally "weight" (default
// 1) and "method", in any order, each once; columns of other names are
// ignored. With a method column, a scene has a line per method, each with
// the same weight; the entries are ordered by scene (in the order the
// scenes first appear), then by method (likewise). `path`
// "-" reads standard input. Relative paths are taken relative to the
// manifest's folder (the working directory for standard input). Empty lines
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
// and paths must be valid UTF-8 (see IsSceneTextValid). Weights are plain
// decimal numbers of at least 0 (see ParseWeight). Returns false with a
// one-line reason in `error` on the first problem; there must be at least
// one scene.
bool ReadManifest(const std::string& path, std::vector<BatchScene>* scenes,
                  std::string* error);

// Finds the scenes of a benchmark folder: every folder directly under
// `root` that holds the three named files is a scene named after the
// folder, in the sorted order of the names. Exactly one of `mask` and
// `non_occluded_ground_truth` is not empty, and names the third file. A
// folder that holds some of the files but not all, or whose files cannot be
// checked, and an entry that cannot be followed, are scenes that fail with
// a message naming the missing files or the reason. Returns false when
// `root` cannot be read, when no folder holds all three files, when a
// folder's name has a tab, line feed or carriage return or is "weighted
// mean", or when a scene's name or path is not valid UTF-8.
bool FindScenes(const std::string& root, const std::string& reconstruction,
                const std::string& ground_truth, const std::string& mask,
                const std::string& non_occluded_ground_truth,
                std::vector<BatchScene>* scenes, std::string* error);

// A method of a benchmark folder: its name and the file name of its
// reconstruction in each scene folder.
struct FolderMethod {
  std::string name;
  std::string reconstruction;
};

// FindScenes for several methods: a folder that holds any of the files is
// a scene, with an entry per method in the order of `methods`; an entry
// whose folder lacks its reconstruction, the ground truth or the third file
// fails with a message naming the missing files. Returns false as
// FindScenes does, when no entry has all its files.
bool FindMethodScenes(const std::string& root,
                      const std::vector<FolderMethod>& methods,
                      const std::string& ground_truth, const std::string& mask,
                      const std::string& non_occluded_ground_truth,
                      std::vector<BatchScene>* scenes, std::string* error);

// Why a name cannot be a method's, or "" when it can: it names a folder of
// images, so it must not be empty, "." or "..", nor hold a "/", and it must
// be valid UTF-8.
std::string MethodNameProblem(const std::string& name);

// Sets the weights of `scenes` from a tab-separated file of scene names and
// weights (an optional header line "scene<TAB>weight" first), for every
// method of a scene; scenes it does not name keep the weight 1. Read like a
// manifest. A name that is no scene, or that has a weight already, is an error.
bool ReadWeights(const std::string& path, std::vector<BatchScene>* scenes,
                 std::string* error);

// Reads a weight: a plain decimal number (digits with an optional fraction
// and an optional exponent, such as 2, 0.25, 1e3 or 5E-2) with spaces on
// either side allowed. Refuses anything else (signs, hexadecimal, "inf",
// "nan"), a number too large for a double and one so small that it would
// be read as 0, with a reason for "weight \"TEXT\" ...".
bool ParseWeight(const std::string& text, double* weight, std::string* reason);

// The input files of `scene` under the names the JSON gives them:
// "reconstruction", "ground_truth", then "mask" or
// "non_occluded_ground_truth", whichever the scene has.
struct NamedInput {
  const char* name;
  const std::string* path;
};
std::vector<NamedInput> NamedInputsOf(const BatchScene& scene);

#endif  // BATCH_SCENE_LIST_H_
