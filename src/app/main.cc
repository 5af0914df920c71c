// disparity-eval: compares a reconstructed disparity map with the ground
// truth and prints the metrics over the non-occluded and over all pixels.

#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/scene_run.h"
#include "evaluation/result_report.h"

namespace {

// Three to five arguments; the fifth counts only when it is exactly "true".
bool ParseCommandLine(int argc, char** argv, SceneRequest* request) {
  if (argc < 4 || argc > 6) return false;
  request->reconstruction_path = argv[1];
  request->ground_truth_path = argv[2];
  request->mask_path = argv[3];
  request->has_visualization_directory = argc >= 5;
  if (argc >= 5) request->visualization_directory = argv[4];
  request->create_training_visualizations =
      argc == 6 && std::string(argv[5]) == "true";
  return true;
}

void PrintUsage(const char* program) {
  std::cerr << "Usage example: " << program
            << " reconstruction.pfm ground-truth.pfm"
            << " nocc-mask.png [optional: visualization_directory "
            << "(create_training_visualizations ? true : false)]" << std::endl;
}

void PrintBlock(const char* heading, const EvaluationResult& result) {
  std::cout << heading << std::endl;
  PrintEvaluationResult(result, std::cout);
  std::cout << std::endl;
}

// Both blocks are computed before the first line is printed, so a run that
// fails leaves standard output empty rather than half a report.
int Run(const SceneRequest& request) {
  SceneEvaluation evaluation;
  int exit_status = kExitSuccess;
  std::string message;
  if (!EvaluateScene(request, &evaluation, &exit_status, &message)) {
    std::cerr << message << std::endl;
    return exit_status;
  }
  PrintBlock("Non-occluded:", evaluation.non_occluded);
  PrintBlock("All:", evaluation.all);
  std::vector<std::string> messages;
  const bool are_images_written =
      WriteSceneImages(request, evaluation, &messages, nullptr, nullptr);
  for (const std::string& line : messages) std::cerr << line << std::endl;
  return are_images_written ? kExitSuccess : kExitOutputFailure;
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(ExitOutOfMemory);
  SceneRequest request;
  if (!ParseCommandLine(argc, argv, &request)) {
    // A caller may start the program with no argument 0 at all.
    PrintUsage(argc > 0 && argv[0] ? argv[0] : "");
    return kExitUsage;
  }
  return Run(request);
}
