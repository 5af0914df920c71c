#ifndef BATCH_MANIFEST_H_
#define BATCH_MANIFEST_H_

#include <string>
#include <vector>

#include "batch/scene_list.h"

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

#endif  // BATCH_MANIFEST_H_
