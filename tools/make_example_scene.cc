// Writes an example scene: a 200 × 150 synthetic scene (see
// tools/synthetic_scene.h). examples/scene is the one of the default seed.
// With --benchmark, writes the whole of examples/benchmark: the scenes of
// the seeds 1, 2 and 3, each with a second method's reconstruction
// (reconstruction_smooth.pfm), the manifest of the first method and
// methods.tsv of both.
//
// Usage: make_example_scene OUTPUT_DIRECTORY [SEED]
//        make_example_scene --benchmark OUTPUT_DIRECTORY

#include <cstdlib>
#include <iostream>
#include <string>

#include "io/directories.h"
#include "io/output_path.h"
#include "io/pfm_writer.h"
#include "io/whole_file.h"
#include "tools/synthetic_scene.h"

namespace {

constexpr int kBenchmarkScenes = 3;
// Scene 2 counts twice in the means.
constexpr const char* kWeights[kBenchmarkScenes] = {"1", "2", "1"};
// The second method's noise comes from another seed than the scene's.
constexpr uint64_t kSmoothSeedOffset = 100;

bool WriteBenchmark(const std::string& directory) {
  std::string manifest = "scene\treconstruction\tground_truth\tmask\tweight\n";
  std::string methods =
      "scene\tmethod\treconstruction\tground_truth\tmask\tweight\n";
  for (int s = 1; s <= kBenchmarkScenes; ++s) {
    const std::string name = "scene" + std::to_string(s);
    const std::string folder = JoinOutputPath(directory, name);
    const SyntheticScene scene = MakeSyntheticScene(200, 150, s);
    if (!CreateDirectories(folder) || !WriteSyntheticScene(scene, folder) ||
        !WritePfmImage(JoinOutputPath(folder, "reconstruction_smooth.pfm"),
                       MakeSmoothReconstruction(scene, kSmoothSeedOffset + s),
                       false)) {
      return false;
    }
    const std::string files =
        "/ground_truth.pfm\t" + name + "/mask.png\t" + kWeights[s - 1] + "\n";
    manifest += name + "\t" + name + "/reconstruction.pfm\t" + name + files;
    methods +=
        name + "\tbaseline\t" + name + "/reconstruction.pfm\t" + name + files;
    methods += name + "\tsmooth\t" + name + "/reconstruction_smooth.pfm\t" +
               name + files;
  }
  return WriteWholeFile(JoinOutputPath(directory, "manifest.tsv"), manifest) &&
         WriteWholeFile(JoinOutputPath(directory, "methods.tsv"), methods);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--benchmark") {
    if (!WriteBenchmark(argv[2])) {
      std::cerr << "Cannot write the example benchmark into " << argv[2]
                << std::endl;
      return 1;
    }
    return 0;
  }
  if (argc != 2 && argc != 3) {
    std::cerr << "Usage: make_example_scene OUTPUT_DIRECTORY [SEED]\n"
                 "       make_example_scene --benchmark OUTPUT_DIRECTORY"
              << std::endl;
    return 1;
  }
  const uint64_t seed =
      argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 20261230;
  const SyntheticScene scene = MakeSyntheticScene(200, 150, seed);
  if (!WriteSyntheticScene(scene, argv[1])) {
    std::cerr << "Cannot write the example scene into " << argv[1] << std::endl;
    return 1;
  }
  return 0;
}
