// disparity-eval: compares a reconstructed disparity map with the ground
// truth and prints the metrics over the non-occluded and over all pixels.

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/tool_exits.h"
#include "evaluation/threaded_evaluation.h"
#include "io/temporary_files.h"
#include "scene/result_block.h"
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
    case SceneFailure::kRegion:  // the batch tool's alone
      return 1;
    case SceneFailure::kReconstruction:
    case SceneFailure::kSizes:
      return 2;
    case SceneFailure::kMemory:
      return kOutOfMemoryStatus;
    case SceneFailure::kDirectory:
    case SceneFailure::kImageWrite:
    case SceneFailure::kImageOverInput:
      return 3;
  }
  return 3;
}

// A standard output that failed, for the metrics and for the answers to
// --help and --version alike.
constexpr int kOutputFailed = 3;

// Three to five arguments; the fifth counts only when it is exactly "true".
bool ParseCommandLine(int argc, char** argv, SceneRequest* request) {
  if (argc < 4 || argc > 6) return false;
  request->reconstruction_path = argv[1];
  request->ground_truth_path = argv[2];
  request->mask_path = argv[3];
  request->images.has_directory = argc >= 5;
  if (argc >= 5) request->images.directory = argv[4];
  request->images.has_training_images =
      argc == 6 && std::string(argv[5]) == "true";
  return true;
}

// DISPARITY_EVAL_THREADS=N lets a run use N threads; its output is the same
// for every N. Unset, or anything but a whole number from 1 up, it is 1, so
// that the run is the one-thread run it always was; above
// kMaxEvaluationThreads, that many.
int ThreadsFromEnvironment() {
  const char* text = std::getenv("DISPARITY_EVAL_THREADS");
  if (!text || *text < '0' || *text > '9') return 1;
  char* end = nullptr;
  const long threads = std::strtol(text, &end, 10);
  if (*end != '\0' || threads < 1) return 1;
  return static_cast<int>(std::min<long>(threads, kMaxEvaluationThreads));
}

void PrintUsage(const char* program) {
  std::cerr << "Usage example: " << program
            << " reconstruction.pfm ground-truth.pfm"
            << " nocc-mask.png [optional: visualization_directory "
            << "(create_training_visualizations ? true : false)]" << std::endl;
}

constexpr char kHelp[] =
    "Usage: disparity-eval RECONSTRUCTION.pfm GROUND_TRUTH.pfm MASK.png\n"
    "                      [VISUALIZATION_DIRECTORY [true]]\n"
    "Compares a reconstructed disparity map with the ground truth and prints\n"
    "the metrics over the non-occluded pixels and over all pixels.\n"
    "\n"
    "  RECONSTRUCTION.pfm       the reconstructed disparities, grayscale PFM\n"
    "  GROUND_TRUTH.pfm         the true disparities, of the same size\n"
    "  MASK.png                 255 marks the non-occluded pixels\n"
    "  VISUALIZATION_DIRECTORY  created if missing; gets reconstruction.png\n"
    "  true                     with it the bad-pixel and error images\n"
    "  --help                   print this text (as the only argument)\n"
    "  --version                print the version (as the only argument)\n"
    "\n"
    "Exit status: 0 done; 1 usage, ground truth or mask; 2 reconstruction or\n"
    "sizes; 3 visualization directory, an image that cannot be written or\n"
    "would replace an input, standard output, or memory. See "
    "disparity-eval(1).\n";

// Only these two exact argument lists; every other one is taken as before.
bool IsConventionRequest(int argc, char** argv) {
  if (argc != 2) return false;
  const std::string argument = argv[1];
  return argument == "--help" || argument == "--version";
}

int AnswerConventionRequest(const std::string& argument) {
  if (argument == "--help") {
    std::cout << kHelp;
  } else {
    std::cout << "disparity-eval " << DISPARITY_EVAL_VERSION << std::endl;
  }
  if (std::cout.flush()) return ExitStatus(SceneFailure::kNone);
  std::cerr << kCannotWriteOutput << std::endl;
  return kOutputFailed;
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
  PrintResultBlocks(evaluation.non_occluded, evaluation.all, std::cout);
  // Each line was flushed, so a full disk or a closed pipe has shown.
  const bool is_printed = static_cast<bool>(std::cout);
  if (!is_printed) {
    std::cerr << kCannotWriteOutput << std::endl;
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
  if (IsConventionRequest(argc, argv)) return AnswerConventionRequest(argv[1]);
  SceneRequest request;
  if (!ParseCommandLine(argc, argv, &request)) {
    // A caller may start the program with no argument 0 at all.
    PrintUsage(argc > 0 && argv[0] ? argv[0] : "");
    return ExitStatus(SceneFailure::kUsage);
  }
  request.threads = ThreadsFromEnvironment();
  return Run(request);
}
