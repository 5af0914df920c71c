// Writes the small examples of three benchmark layouts under
// OUTPUT_DIRECTORY, each scene a 24 × 16 synthetic scene (see
// tools/synthetic_scene.h); examples/layouts is what it writes.
//
//   middlebury/   a folder per scene: disp0GT.pfm, mask0nocc.png and the
//                 method's disp0.pfm
//   driving/      training/disp_occ_0/ and training/disp_noc_0/ (16-bit PNG
//                 ground truth, all pixels and non-occluded ones), the
//                 method's results/disp_0/, and manifest.tsv
//   scene_flow/   a folder per scene: disparity.pfm and the method's
//                 prediction.npy; no mask
//
// Usage: make_layout_examples OUTPUT_DIRECTORY

#include <iostream>
#include <limits>

#include "io/directories.h"
#include "io/output_path.h"
#include "io/pfm_writer.h"
#include "io/png_writer.h"
#include "io/whole_file.h"
#include "tools/map_writers.h"
#include "tools/synthetic_scene.h"

namespace {

constexpr int32_t kWidth = 24;
constexpr int32_t kHeight = 16;

bool WriteMiddlebury(const std::string& root) {
  for (const int scene : {1, 2}) {
    const SyntheticScene s = MakeSyntheticScene(kWidth, kHeight, 100 + scene);
    const std::string folder =
        JoinOutputPath(root, "scene" + std::to_string(scene));
    if (!CreateDirectories(folder) ||
        !WritePfmImage(JoinOutputPath(folder, "disp0GT.pfm"), s.ground_truth,
                       false) ||
        !WritePngImage(JoinOutputPath(folder, "mask0nocc.png"), kWidth, kHeight,
                       s.mask) ||
        !WritePfmImage(JoinOutputPath(folder, "disp0.pfm"), s.reconstruction,
                       false)) {
      return false;
    }
  }
  return true;
}

bool WriteDriving(const std::string& root) {
  const std::string occ = JoinOutputPath(root, "training/disp_occ_0");
  const std::string noc = JoinOutputPath(root, "training/disp_noc_0");
  const std::string results = JoinOutputPath(root, "results/disp_0");
  if (!CreateDirectories(occ) || !CreateDirectories(noc) ||
      !CreateDirectories(results)) {
    return false;
  }
  std::string manifest =
      "scene\treconstruction\tground_truth\tnon_occluded_ground_truth\n";
  for (const int frame : {0, 1}) {
    const SyntheticScene s = MakeSyntheticScene(kWidth, kHeight, 200 + frame);
    // The non-occluded ground truth keeps the values where the mask is 255.
    FloatImage non_occluded = s.ground_truth;
    for (size_t i = 0; i < s.mask.size(); ++i) {
      if (s.mask[i] != 255) {
        non_occluded.pixels[i] = std::numeric_limits<float>::infinity();
      }
    }
    const std::string name = "00000" + std::to_string(frame) + "_10";
    const std::string file = name + ".png";
    if (!WritePngDisparityImage(JoinOutputPath(occ, file), s.ground_truth) ||
        !WritePngDisparityImage(JoinOutputPath(noc, file), non_occluded) ||
        !WritePngDisparityImage(JoinOutputPath(results, file),
                                s.reconstruction)) {
      return false;
    }
    manifest += name + "\tresults/disp_0/" + file + "\ttraining/disp_occ_0/" +
                file + "\ttraining/disp_noc_0/" + file + "\n";
  }
  return WriteWholeFile(JoinOutputPath(root, "manifest.tsv"), manifest);
}

bool WriteSceneFlow(const std::string& root) {
  for (const int scene : {6, 7}) {
    const SyntheticScene s = MakeSyntheticScene(kWidth, kHeight, 300 + scene);
    const std::string folder =
        JoinOutputPath(root, "000" + std::to_string(scene));
    if (!CreateDirectories(folder) ||
        !WritePfmImage(JoinOutputPath(folder, "disparity.pfm"), s.ground_truth,
                       false) ||
        !WriteNpyImage(JoinOutputPath(folder, "prediction.npy"),
                       s.reconstruction)) {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: make_layout_examples OUTPUT_DIRECTORY" << std::endl;
    return 1;
  }
  const std::string root = argv[1];
  if (!WriteMiddlebury(JoinOutputPath(root, "middlebury")) ||
      !WriteDriving(JoinOutputPath(root, "driving")) ||
      !WriteSceneFlow(JoinOutputPath(root, "scene_flow"))) {
    std::cerr << "Cannot write the layout examples into " << root << std::endl;
    return 1;
  }
  return 0;
}
