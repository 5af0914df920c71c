// disparity-eval: compares a reconstructed disparity map with the ground
// truth and prints the metrics over the non-occluded and over all pixels.

#include <unistd.h>

#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "evaluation/result_report.h"
#include "io/temporary_files.h"
#include "scene/scene_run.h"

namespace {

// The exit status of each way a run can end.
int ExitStatus(SceneFailure failure) {
  switch (failure) {
    case SceneFailure::kNone:
      return 0;
    case SceneFailure::kUsage:
    case SceneFailure::kGroundTruth:
    case SceneFailure::kMask:
    case SceneFailure::kMaskSize:
      return 1;
    case SceneFailure::kReconstruction:
    case SceneFailure::kSizes:
      return 2;
    case SceneFailure::kDirectory:
    case SceneFailure::kMemory:
    case SceneFailure::kImageWrite:
    case SceneFailure::kImageOverInput:
      return 3;
  }
  return 3;
}

constexpr int kOutputFailed = 3;

// An image being written when memory ran out is dropped, not left half.
void ExitOutOfMemory() {
  RemoveTemporaryFiles();
  std::cerr << kOutOfMemoryMessage << std::endl;
  _exit(ExitStatus(SceneFailure::kMemory));
}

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
  std::string message;
  const SceneFailure failure = EvaluateScene(request, &evaluation, &message);
  if (failure != SceneFailure::kNone) {
    std::cerr << message << std::endl;
    return ExitStatus(failure);
  }
  PrintBlock("Non-occluded:", evaluation.non_occluded);
  PrintBlock("All:", evaluation.all);
  // Each line was flushed, so a full disk or a closed pipe has shown.
  const bool is_printed = static_cast<bool>(std::cout);
  if (!is_printed) {
    std::cerr << "Cannot write the results to standard output." << std::endl;
  }
  std::vector<std::string> messages;
  const SceneFailure write_failure =
      WriteSceneImages(request, evaluation, &messages, nullptr, nullptr);
  for (const std::string& line : messages) std::cerr << line << std::endl;
  return is_printed ? ExitStatus(write_failure) : kOutputFailed;
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(ExitOutOfMemory);
  RemoveTemporaryFilesOnSignals();
  SceneRequest request;
  if (!ParseCommandLine(argc, argv, &request)) {
    // A caller may start the program with no argument 0 at all.
    PrintUsage(argc > 0 && argv[0] ? argv[0] : "");
    return ExitStatus(SceneFailure::kUsage);
  }
  return Run(request);
}
