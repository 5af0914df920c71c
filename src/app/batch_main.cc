// disparity-eval-batch: evaluates every scene of a benchmark as
// disparity-eval does and reports the scenes and their weighted means.

#include <getopt.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_run.h"
#include "batch/csv_report.h"
#include "batch/html_report.h"
#include "batch/json_report.h"
#include "batch/scene_list.h"
#include "batch/text_tables.h"
#include "batch/weighted_means.h"
#include "io/directories.h"
#include "io/output_path.h"
#include "scene/scene_run.h"

namespace {

constexpr int kBatchSuccess = 0;
constexpr int kBatchSceneFailed = 1;
constexpr int kBatchUsage = 2;
constexpr int kBatchOutOfMemory = 3;

void ExitOutOfMemory() {
  std::cerr << kOutOfMemoryMessage << std::endl;
  std::exit(kBatchOutOfMemory);
}

constexpr char kProgram[] = "disparity-eval-batch";

constexpr char kUsage[] =
    "Usage: disparity-eval-batch --manifest FILE [OPTION...]\n"
    "   or: disparity-eval-batch ROOT --reconstruction NAME --ground-truth "
    "NAME --mask NAME\n"
    "                            [--weights FILE] [OPTION...]\n"
    "Evaluates every scene of a benchmark as disparity-eval does and prints\n"
    "the tables \"Non-occluded:\" and \"All:\" with their weighted means.\n"
    "Maps may be PFM, 16-bit gray PNG (value / 256, 0 for none) or .npy.\n"
    "\n"
    "  --manifest FILE       tab-separated scenes: scene, reconstruction,\n"
    "                        ground_truth, mask (or "
    "non_occluded_ground_truth)\n"
    "                        and optionally weight\n"
    "  --reconstruction NAME, --ground-truth NAME, --mask NAME\n"
    "                        the file names in each folder under ROOT\n"
    "  --non-occluded-ground-truth NAME\n"
    "                        instead of --mask: a map whose pixels with a\n"
    "                        value are the non-occluded ones\n"
    "  --weights FILE        tab-separated scene names and weights\n"
    "  --json FILE           also write every result as JSON\n"
    "  --csv FILE            also write every result as CSV\n"
    "  --visualizations DIR  write each scene's images into DIR/SCENE/\n"
    "  --training            with them the bad-pixel and error images\n"
    "  --report DIR          write DIR/index.html, a page of every scene with\n"
    "                        its images (in DIR/SCENE/), to open offline\n"
    "  --jobs N              scenes evaluated at a time (default: cores)\n"
    "  --help                print this text\n"
    "  --version             print the version\n";

struct BatchCommandLine {
  std::string manifest;
  std::string root;
  std::string reconstruction;
  std::string ground_truth;
  std::string mask;
  std::string non_occluded_ground_truth;
  std::string weights;
  std::string json;
  std::string csv;
  std::string report;
  BatchOptions options;
  bool is_help = false;
  bool is_version = false;
};

bool ParseJobs(const char* text, int* jobs) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*text == '\0' || *end != '\0' || value < 1 || value > 1024) return false;
  *jobs = static_cast<int>(value);
  return true;
}

// Returns false, with a reason, for a command line that is not one of the
// two forms.
bool ParseCommandLine(int argc, char** argv, BatchCommandLine* command_line,
                      std::string* error) {
  enum Option {
    kManifest = 1,
    kReconstruction,
    kGroundTruth,
    kMask,
    kWeights,
    kJson,
    kCsv,
    kVisualizations,
    kTraining,
    kReport,
    kJobs,
    kHelp,
    kNonOccludedGroundTruth,
    kVersion,
  };
  const option kOptions[] = {
      {"manifest", required_argument, nullptr, kManifest},
      {"reconstruction", required_argument, nullptr, kReconstruction},
      {"ground-truth", required_argument, nullptr, kGroundTruth},
      {"mask", required_argument, nullptr, kMask},
      {"weights", required_argument, nullptr, kWeights},
      {"json", required_argument, nullptr, kJson},
      {"csv", required_argument, nullptr, kCsv},
      {"visualizations", required_argument, nullptr, kVisualizations},
      {"training", no_argument, nullptr, kTraining},
      {"report", required_argument, nullptr, kReport},
      {"jobs", required_argument, nullptr, kJobs},
      {"help", no_argument, nullptr, kHelp},
      {"non-occluded-ground-truth", required_argument, nullptr,
       kNonOccludedGroundTruth},
      {"version", no_argument, nullptr, kVersion},
      {nullptr, 0, nullptr, 0},
  };
  BatchCommandLine& c = *command_line;
  c.options.jobs = std::max(1u, std::thread::hardware_concurrency());
  opterr = 0;
  for (int o; (o = getopt_long(argc, argv, "", kOptions, nullptr)) != -1;) {
    switch (o) {
      case kManifest:
        c.manifest = optarg;
        break;
      case kReconstruction:
        c.reconstruction = optarg;
        break;
      case kGroundTruth:
        c.ground_truth = optarg;
        break;
      case kMask:
        c.mask = optarg;
        break;
      case kWeights:
        c.weights = optarg;
        break;
      case kJson:
        c.json = optarg;
        break;
      case kCsv:
        c.csv = optarg;
        break;
      case kVisualizations:
        c.options.visualization_directory = optarg;
        break;
      case kTraining:
        c.options.is_training = true;
        break;
      case kReport:
        c.report = optarg;
        break;
      case kJobs:
        if (!ParseJobs(optarg, &c.options.jobs)) {
          *error = "--jobs takes a whole number from 1 to 1024";
          return false;
        }
        break;
      case kHelp:
        c.is_help = true;
        return true;
      case kNonOccludedGroundTruth:
        c.non_occluded_ground_truth = optarg;
        break;
      case kVersion:
        c.is_version = true;
        return true;
      default:
        *error =
            std::string("unknown option or missing value: ") + argv[optind - 1];
        return false;
    }
  }
  if (optind < argc) c.root = argv[optind++];
  if (optind < argc) {
    *error = std::string("unexpected argument: ") + argv[optind];
    return false;
  }
  const bool is_manifest_form = !c.manifest.empty();
  const bool has_names = !c.reconstruction.empty() || !c.ground_truth.empty() ||
                         !c.mask.empty() ||
                         !c.non_occluded_ground_truth.empty();
  if (is_manifest_form &&
      (!c.root.empty() || has_names || !c.weights.empty())) {
    *error = "--manifest takes no ROOT, file names or --weights";
    return false;
  }
  if (!c.mask.empty() && !c.non_occluded_ground_truth.empty()) {
    *error = "--mask and --non-occluded-ground-truth exclude each other";
    return false;
  }
  if (!is_manifest_form &&
      (c.root.empty() || c.reconstruction.empty() || c.ground_truth.empty() ||
       (c.mask.empty() && c.non_occluded_ground_truth.empty()))) {
    *error =
        "give --manifest FILE, or ROOT with --reconstruction, "
        "--ground-truth and --mask";
    return false;
  }
  if (c.options.is_training && c.options.visualization_directory.empty()) {
    *error = "--training needs --visualizations";
    return false;
  }
  if (!c.report.empty()) {
    if (!c.options.visualization_directory.empty()) {
      *error = "--report writes its own images; it takes no --visualizations";
      return false;
    }
    // The report shows every image of a scene, the ground truth's too.
    c.options.visualization_directory = c.report;
    c.options.is_training = true;
    c.options.has_ground_truth_images = true;
  }
  return true;
}

bool FindScenesWithWeights(const BatchCommandLine& c,
                           std::vector<BatchScene>* scenes) {
  std::string error;
  if (!FindScenes(c.root, c.reconstruction, c.ground_truth, c.mask,
                  c.non_occluded_ground_truth, scenes, &error)) {
    std::cerr << "Cannot read the benchmark folder: " << c.root << " (" << error
              << ")" << std::endl;
    return false;
  }
  if (!c.weights.empty() && !ReadWeights(c.weights, scenes, &error)) {
    std::cerr << "Cannot read the weights: " << c.weights << " (" << error
              << ")" << std::endl;
    return false;
  }
  return true;
}

bool ListScenes(const BatchCommandLine& c, std::vector<BatchScene>* scenes) {
  std::string error;
  if (!c.manifest.empty()) {
    if (ReadManifest(c.manifest, scenes, &error)) return true;
    std::cerr << "Cannot read the manifest: " << c.manifest << " (" << error
              << ")" << std::endl;
    return false;
  }
  return FindScenesWithWeights(c, scenes);
}

// A scene folder of that name would stand where the report's page goes.
bool HasReportConflict(const BatchCommandLine& c,
                       const std::vector<BatchScene>& scenes) {
  if (c.report.empty()) return false;
  for (const BatchScene& scene : scenes) {
    if (scene.name == "index.html") {
      std::cerr << "A scene named index.html cannot be in a report."
                << std::endl;
      return true;
    }
  }
  return false;
}

// A manifest has the column of the non-occluded ground truth for every
// scene or for none.
JsonMetadata RunMetadata(const BatchCommandLine& c,
                         const std::vector<BatchScene>& scenes) {
  JsonMetadata metadata;
  metadata.tool_name = kProgram;
  metadata.tool_version = DISPARITY_EVAL_VERSION;
  metadata.has_non_occluded_ground_truth =
      !c.non_occluded_ground_truth.empty() ||
      (!scenes.empty() && !scenes[0].non_occluded_ground_truth_path.empty());
  return metadata;
}

int Run(BatchCommandLine command_line) {
  std::vector<BatchScene> scenes;
  if (!ListScenes(command_line, &scenes)) return kBatchUsage;
  if (HasReportConflict(command_line, scenes)) return kBatchUsage;
  if (!command_line.report.empty() && !CreateDirectories(command_line.report)) {
    std::cerr << "Cannot create the report directory: " << command_line.report
              << std::endl;
    return kBatchSceneFailed;
  }
  command_line.options.shows_progress = isatty(2);
  std::vector<SceneOutcome> outcomes;
  RunScenes(scenes, command_line.options, &outcomes);
  bool is_complete = true;
  for (size_t i = 0; i < scenes.size(); ++i) {
    for (const std::string& message : outcomes[i].messages) {
      std::cerr << scenes[i].name << ": " << message << std::endl;
      is_complete = false;
    }
  }
  const WeightedMeans means = ComputeWeightedMeans(scenes, outcomes);
  PrintTables(scenes, outcomes, means, std::cout);
  if (!command_line.json.empty() &&
      !WriteJsonReport(command_line.json, scenes, outcomes, means,
                       RunMetadata(command_line, scenes))) {
    std::cerr << "Cannot write the JSON file: " << command_line.json
              << std::endl;
    is_complete = false;
  }
  if (!command_line.csv.empty() &&
      !WriteCsvReport(command_line.csv, scenes, outcomes)) {
    std::cerr << "Cannot write the CSV file: " << command_line.csv << std::endl;
    is_complete = false;
  }
  if (!command_line.report.empty() &&
      !WriteHtmlReport(command_line.report, scenes, outcomes, means)) {
    std::cerr << "Cannot write the report: "
              << JoinOutputPath(command_line.report, "index.html") << std::endl;
    is_complete = false;
  }
  return is_complete ? kBatchSuccess : kBatchSceneFailed;
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(ExitOutOfMemory);
  BatchCommandLine command_line;
  std::string error;
  if (!ParseCommandLine(argc, argv, &command_line, &error)) {
    std::cerr << "disparity-eval-batch: " << error << std::endl << kUsage;
    return kBatchUsage;
  }
  if (command_line.is_help || command_line.is_version) {
    if (command_line.is_help) {
      std::cout << kUsage;
    } else {
      std::cout << kProgram << " " << DISPARITY_EVAL_VERSION << std::endl;
    }
    if (std::cout.flush()) return kBatchSuccess;
    std::cerr << "Cannot write to standard output." << std::endl;
    return kBatchSceneFailed;
  }
  return Run(command_line);
}
