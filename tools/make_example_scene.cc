// Writes an example scene: a 200 × 150 synthetic scene (see
// tools/synthetic_scene.h). examples/scene is the one of the default seed.
// With --benchmark, writes the whole of examples/benchmark: the scenes of
// the seeds 1, 2 and 3, each with a second method's reconstruction
// (reconstruction_smooth.pfm), the first method's at half the resolution
// (reconstruction_half.pfm), the mask of the region near the disc's edge
// (edges.png) and each method's run time (runtime.txt,
// runtime_smooth.txt); the manifest of the first method and methods.tsv of
// both.
//
// Usage: make_example_scene OUTPUT_DIRECTORY [SEED]
//        make_example_scene --benchmark OUTPUT_DIRECTORY

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>

#include "io/directories.h"
#include "io/output_path.h"
#include "io/pfm_writer.h"
#include "io/png_writer.h"
#include "io/whole_file.h"
#include "tools/synthetic_scene.h"

namespace {

constexpr int kBenchmarkScenes = 3;
// Scene 2 counts twice in the means.
constexpr const char* kWeights[kBenchmarkScenes] = {"1", "2", "1"};
// The second method's noise comes from another seed than the scene's.
constexpr uint64_t kSmoothSeedOffset = 100;
// Each method's run time on each scene, in seconds: the smooth method
// takes about four times as long.
constexpr const char* kRuntimes[kBenchmarkScenes] = {"0.82\n", "0.79\n",
                                                     "0.85\n"};
constexpr const char* kSmoothRuntimes[kBenchmarkScenes] = {"3.1\n", "2.95\n",
                                                           "3.2\n"};
// A pixel is near an edge when a pixel at most this many rows and columns
// away has a true disparity more than kEdgeStep from its own.
constexpr int32_t kEdgeRadius = 2;
constexpr float kEdgeStep = 4;

// The reconstruction as a method that works at half the resolution would
// submit it: every second pixel of every second row, its disparity halved,
// since disparities are counted in pixels of their own image.
FloatImage HalfReconstruction(const FloatImage& full) {
  FloatImage half;
  half.width = full.width / 2;
  half.height = full.height / 2;
  half.pixels.resize(static_cast<size_t>(half.width) * half.height);
  for (int32_t y = 0; y < half.height; ++y) {
    for (int32_t x = 0; x < half.width; ++x) {
      half.pixels[static_cast<size_t>(y) * half.width + x] =
          full.pixels[static_cast<size_t>(2 * y) * full.width + 2 * x] * 0.5f;
    }
  }
  return half;
}

// Whether pixel (x, y), which has ground truth, lies near a jump of the
// true disparity.
bool IsNearEdge(const FloatImage& truth, int32_t x, int32_t y) {
  const float value = truth.pixels[static_cast<size_t>(y) * truth.width + x];
  for (int32_t v = std::max(0, y - kEdgeRadius);
       v <= std::min(truth.height - 1, y + kEdgeRadius); ++v) {
    for (int32_t u = std::max(0, x - kEdgeRadius);
         u <= std::min(truth.width - 1, x + kEdgeRadius); ++u) {
      const float other =
          truth.pixels[static_cast<size_t>(v) * truth.width + u];
      if (std::isfinite(other) && std::fabs(other - value) > kEdgeStep) {
        return true;
      }
    }
  }
  return false;
}

// The mask of region "edges": 255 at the pixels with ground truth near a
// jump of the true disparity, where matchers fail most, else 0.
GrayImage EdgeRegion(const FloatImage& truth) {
  GrayImage region(truth.pixels.size(), 0);
  for (int32_t y = 0; y < truth.height; ++y) {
    for (int32_t x = 0; x < truth.width; ++x) {
      const size_t i = static_cast<size_t>(y) * truth.width + x;
      if (std::isfinite(truth.pixels[i]) && IsNearEdge(truth, x, y)) {
        region[i] = 255;
      }
    }
  }
  return region;
}

// The files of a scene folder beyond the synthetic scene's own.
bool WriteSceneExtras(const SyntheticScene& scene, int s,
                      const std::string& folder) {
  const FloatImage& truth = scene.ground_truth;
  return WritePfmImage(JoinOutputPath(folder, "reconstruction_half.pfm"),
                       HalfReconstruction(scene.reconstruction), false) &&
         WritePngImage(JoinOutputPath(folder, "edges.png"), truth.width,
                       truth.height, EdgeRegion(truth)) &&
         WriteWholeFile(JoinOutputPath(folder, "runtime.txt"),
                        kRuntimes[s - 1]) &&
         WriteWholeFile(JoinOutputPath(folder, "runtime_smooth.txt"),
                        kSmoothRuntimes[s - 1]);
}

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
                       false) ||
        !WriteSceneExtras(scene, s, folder)) {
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
