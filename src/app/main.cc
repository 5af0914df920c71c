// disparity-eval: compares a reconstructed disparity map with the ground
// truth and prints the metrics over the non-occluded and over all pixels.

#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/visualization_run.h"
#include "evaluation/disparity_evaluation.h"
#include "evaluation/evaluation_types.h"
#include "evaluation/result_report.h"
#include "io/image_types.h"
#include "io/pfm_reader.h"
#include "io/png_reader.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitUsage = 1;
constexpr int kExitReconstructionUnread = 2;
constexpr int kExitGroundTruthUnread = 1;
constexpr int kExitSizeMismatch = 2;
constexpr int kExitMaskUnread = 1;
constexpr int kExitMaskSizeMismatch = 1;
constexpr int kExitOutputFailure = 3;
constexpr int kExitOutOfMemory = 3;

struct CommandLine {
  std::string reconstruction_path;
  std::string ground_truth_path;
  std::string mask_path;
  bool has_visualization_directory = false;
  std::string visualization_directory;
  bool create_training_visualizations = false;
};

// Three to five arguments; the fifth counts only when it is exactly "true".
bool ParseCommandLine(int argc, char** argv, CommandLine* command_line) {
  if (argc < 4 || argc > 6) return false;
  command_line->reconstruction_path = argv[1];
  command_line->ground_truth_path = argv[2];
  command_line->mask_path = argv[3];
  command_line->has_visualization_directory = argc >= 5;
  if (argc >= 5) command_line->visualization_directory = argv[4];
  command_line->create_training_visualizations =
      argc == 6 && std::string(argv[5]) == "true";
  return true;
}

void PrintUsage(const char* program) {
  std::cerr << "Usage example: " << program
            << " reconstruction.pfm ground-truth.pfm"
            << " nocc-mask.png [optional: visualization_directory "
            << "(create_training_visualizations ? true : false)]" << std::endl;
}

// The allocation that fails may sit anywhere, inside a reader, the
// evaluation or a writer, so the run ends right at the failed request.
void ExitOutOfMemory() {
  std::cerr << "Not enough memory to evaluate the maps." << std::endl;
  std::exit(kExitOutOfMemory);
}

void PrintBlock(const char* heading, const EvaluationResult& result) {
  std::cout << heading << std::endl;
  PrintEvaluationResult(result, std::cout);
  std::cout << std::endl;
}

int Run(const CommandLine& command_line) {
  if (command_line.has_visualization_directory &&
      !CreateVisualizationDirectory(command_line.visualization_directory)) {
    std::cerr << "Cannot create the visualization directory: "
              << command_line.visualization_directory << std::endl;
    return kExitOutputFailure;
  }
  FloatImage reconstruction;
  std::string error;
  if (!ReadPfmImage(command_line.reconstruction_path, &reconstruction.width,
                    &reconstruction.height, &reconstruction.pixels, &error)) {
    std::cerr << "Cannot open or parse the reconstruction PFM file: "
              << command_line.reconstruction_path << " (Error: " << error << ")"
              << std::endl;
    return kExitReconstructionUnread;
  }
  FloatImage ground_truth;
  if (!ReadPfmImage(command_line.ground_truth_path, &ground_truth.width,
                    &ground_truth.height, &ground_truth.pixels, &error)) {
    std::cerr << "Cannot open or parse the ground truth PFM file: "
              << command_line.ground_truth_path << " (Error: " << error << ")"
              << std::endl;
    return kExitGroundTruthUnread;
  }
  if (reconstruction.width != ground_truth.width ||
      reconstruction.height != ground_truth.height) {
    std::cerr << "Reconstruction image size does not fit the ground truth "
              << "image size." << std::endl;
    return kExitSizeMismatch;
  }
  GrayImage mask;
  uint32_t mask_width = 0;
  uint32_t mask_height = 0;
  if (!ReadPngGrayImage(command_line.mask_path, ground_truth.width,
                        ground_truth.height, &mask_width, &mask_height,
                        &mask)) {
    // A mask whose header was read has a width of at least 1.
    const bool is_size_mismatch =
        mask_width != 0 &&
        (mask_width != static_cast<uint32_t>(ground_truth.width) ||
         mask_height != static_cast<uint32_t>(ground_truth.height));
    if (is_size_mismatch) {
      std::cerr << "Non-occluded mask size does not fit the ground truth "
                << "image size." << std::endl;
      return kExitMaskSizeMismatch;
    }
    std::cerr << "Cannot open or parse the non-occluded mask file: "
              << command_line.mask_path << std::endl;
    return kExitMaskUnread;
  }
  // Both evaluations run before anything is printed, so a run that runs out
  // of memory leaves standard output empty rather than half a report. The
  // label maps and signed errors are only made for the images that show them.
  EvaluationResult non_occluded;
  EvaluationResult all;
  BadPixelMaps label_maps;
  SignedErrors signed_errors;
  const bool is_training = command_line.has_visualization_directory &&
                           command_line.create_training_visualizations;
  EvaluateDisparity(ground_truth.width, ground_truth.height,
                    reconstruction.pixels, ground_truth.pixels, mask,
                    &non_occluded, &all, is_training ? &label_maps : nullptr,
                    is_training ? &signed_errors : nullptr);
  PrintBlock("Non-occluded:", non_occluded);
  PrintBlock("All:", all);
  if (!command_line.has_visualization_directory) return kExitSuccess;
  std::vector<std::string> failed_paths;
  WriteVisualizations(reconstruction, ground_truth, mask, label_maps,
                      signed_errors, command_line.visualization_directory,
                      is_training, &failed_paths);
  for (const std::string& path : failed_paths) {
    std::cerr << "Cannot write the visualization image: " << path << std::endl;
  }
  return failed_paths.empty() ? kExitSuccess : kExitOutputFailure;
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(ExitOutOfMemory);
  CommandLine command_line;
  if (!ParseCommandLine(argc, argv, &command_line)) {
    // A caller may start the program with no argument 0 at all.
    PrintUsage(argc > 0 && argv[0] ? argv[0] : "");
    return kExitUsage;
  }
  return Run(command_line);
}
