// disparity-eval-batch: evaluates every scene of a benchmark as
// disparity-eval does and reports the scenes and their weighted means.

#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "app/metric_arguments.h"
#include "app/tool_exits.h"
#include "batch/batch_run.h"
#include "batch/csv_report.h"
#include "batch/document_tables.h"
#include "batch/escaped_text.h"
#include "batch/figure_data.h"
#ifdef DISPARITY_EVAL_HAS_FIGURES
#include "batch/figure_files.h"
#endif
#include "batch/html_report.h"
#include "batch/json_document.h"
#include "batch/json_report.h"
#include "batch/manifest.h"
#include "batch/methods.h"
#include "batch/output_conflicts.h"
#include "batch/paired_tests.h"
#include "batch/ranking.h"
#include "batch/region_names.h"
#include "batch/result_tables.h"
#include "batch/scene_check.h"
#include "batch/scene_folders.h"
#include "batch/scene_list.h"
#include "batch/text_lines.h"
#include "batch/text_tables.h"
#include "batch/weighted_means.h"
#include "batch/weights_file.h"
#include "io/directories.h"
#include "io/output_lock.h"
#include "io/output_path.h"
#include "io/temporary_files.h"
#include "io/whole_file.h"
#include "scene/scene_run.h"

namespace {

constexpr int kBatchSuccess = 0;
constexpr int kBatchSceneFailed = 1;
constexpr int kBatchUsage = 2;
constexpr int kBatchOutOfMemory = kOutOfMemoryStatus;

// Every line on standard error may hold names and paths from outside; their
// control characters are escaped so none reaches the terminal.
void PrintError(const std::string& line) {
  std::cerr << EscapeControlCharacters(line) << std::endl;
}

constexpr const char* kProgram = kBatchToolName;

constexpr char kUsage[] =
    "Usage: disparity-eval-batch --manifest FILE [OPTION...]\n"
    "   or: disparity-eval-batch ROOT --reconstruction NAME --ground-truth "
    "NAME\n"
    "                            (--mask NAME | --non-occluded-ground-truth "
    "NAME)\n"
    "                            [--weights FILE] [OPTION...]\n"
    "   or: disparity-eval-batch ROOT --method NAME=FILE... --ground-truth "
    "NAME\n"
    "                            (--mask NAME | --non-occluded-ground-truth "
    "NAME)\n"
    "                            [--weights FILE] [OPTION...]\n"
    "Evaluates every scene of a benchmark as disparity-eval does and prints\n"
    "the tables \"Non-occluded:\" and \"All:\" with their weighted means;\n"
    "with several methods, the tables of each and a ranking.\n"
    "Maps may be PFM, 16-bit gray PNG (value / 256, 0 for none) or .npy.\n"
    "\n"
    "  --manifest FILE       tab-separated scenes: scene, reconstruction,\n"
    "                        ground_truth, mask (or "
    "non_occluded_ground_truth)\n"
    "                        and optionally weight and method (- reads\n"
    "                        standard input)\n"
    "  --reconstruction NAME, --ground-truth NAME, --mask NAME\n"
    "                        the file names in each folder under ROOT\n"
    "  --non-occluded-ground-truth NAME\n"
    "                        instead of --mask: a map whose pixels with a\n"
    "                        value are the non-occluded ones\n"
    "  --method NAME=FILE    a method and its reconstruction's file name in\n"
    "                        each folder under ROOT (repeatable)\n"
    "  --weights FILE        tab-separated scene names and weights\n"
    "  --rank-by BLOCK.KEY   the key of each scene's best method (default\n"
    "                        non_occluded.bad_2_0)\n"
    "  --json FILE           also write every result as JSON\n"
    "  --error-curves        with them each block's error curve\n"
    "  --csv FILE            also write every result as CSV\n"
    "  --pooled              also the means over all pixels of all scenes,\n"
    "                        each pixel once (reads each scene twice)\n"
    "  --visualizations DIR  write each scene's images into DIR/SCENE/\n"
    "  --training            with them the bad-pixel and error images\n"
    "  --report DIR          write DIR/index.html, a page of every scene with\n"
    "                        its images (in DIR/SCENE/), to open offline\n"
    "  --title TEXT          the report's title (default: the benchmark\n"
    "                        folder's or the manifest's name)\n"
    "  --image NAME          the left input image (a PNG) in each folder\n"
    "                        under ROOT, shown in the report\n"
    "  --colormap classic|cubehelix|gray\n"
    "                        the colours of the report's disparities\n"
    "  --figures DIR         write the benchmark's figures for papers into\n"
    "                        DIR: PDF, SVG and PNG, and CSV of their points\n"
    "  --png-compression fast|default\n"
    "                        how the images are compressed: fast is zlib\n"
    "                        level 1 (the default of --report), default is\n"
    "                        libpng's (that of --visualizations)\n"
    "  --thresholds LIST     the bad-pixel thresholds, ascending (default\n"
    "                        0.5,1,2,4; keys bad_0_5 .. bad_4_0)\n"
    "  --percentiles LIST    the error percentiles, ascending (default\n"
    "                        50,90,95,99; keys a50 .. a99)\n"
    "  --outlier-rate        also d1: the covered pixels whose error is\n"
    "                        above 3 and above 5 % of the true disparity\n"
    "  --dense               also dense_bad_X (and dense_d1): the pixels\n"
    "                        that are bad or not covered, of all evaluated\n"
    "                        pixels\n"
    "  --max-disparity D     a true disparity of D or more counts as none\n"
    "  --ground-truth-invalid V\n"
    "                        a ground-truth value of exactly V counts as\n"
    "                        none, such as 0 (also in the non-occluded\n"
    "                        ground truth)\n"
    "  --scaled-reconstructions\n"
    "                        a reconstruction of 1/2 or 1/4 of the ground\n"
    "                        truth's size (rounded down or up) is enlarged\n"
    "                        and its disparities multiplied by 2 or 4\n"
    "  --fill-holes          also every block with the reconstruction's\n"
    "                        holes filled, and each scene's density\n"
    "  --disparity-bins LIST a block per range of true disparity between\n"
    "                        the bounds, such as 10,40\n"
    "  --region NAME=FILE_NAME\n"
    "                        a PNG mask in each folder whose 255 marks\n"
    "                        region NAME: its blocks NAME and\n"
    "                        NAME_non_occluded (repeatable)\n"
    "  --runtime FILE_NAME   the file of the run time in seconds in each\n"
    "                        folder; with --method, METHOD=FILE_NAME each\n"
    "  --table FILE          also write a table of the means for a paper,\n"
    "                        LaTeX (.tex) or Markdown (.md); with --pooled\n"
    "                        of the pooled values\n"
    "  --table-format latex|markdown\n"
    "                        its format, whatever its name\n"
    "  --table-keys BLOCK.KEY,...\n"
    "                        its columns (default: the ranking key, then\n"
    "                        coverage, avgerr and rms of its block)\n"
    "  --table-digits N      its decimals (default 2)\n"
    "  --paired              with several methods, compare each pair scene\n"
    "                        by scene: mean difference, bootstrap interval\n"
    "                        and sign test\n"
    "  --jobs N              scenes evaluated at a time (default: cores)\n"
    "  --max-pixels N        a scene whose maps declare more pixels fails\n"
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
  std::string title;
  std::string image;  // the left image's file name, folder form
  std::string figures;
  bool has_color_map = false;
  std::vector<FolderMethod> methods;
  std::vector<SceneRegion> regions;   // name and file name, folder form
  std::vector<std::string> runtimes;  // FILE_NAME, or NAME=FILE_NAME
  std::string rank_by;                // empty when not given
  // What the scenes report, and the key read from rank_by (or the
  // default), both known once the scenes are listed.
  RunLayout layout;
  BlockKey rank_key;
  bool has_error_curves = false;
  bool is_pooled = false;
  std::string png_compression;  // empty when not given
  // The paper's outputs: the table, its format, its columns (read from
  // table_keys, or the default, once the layout is known) and decimals,
  // and the paired tests.
  std::string table;
  std::string table_format_name;  // empty when not given
  TableFormat table_format = TableFormat::kLatex;
  std::string table_keys;  // empty when not given
  int table_digits = -1;   // -1 when not given
  std::vector<BlockKey> table_columns;
  bool has_paired = false;
  BatchOptions options;
  bool is_help = false;
  bool is_version = false;
};

bool ParseWholeNumber(const char* text, long long highest, long long* number) {
  if (*text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  if (*end != '\0' || errno != 0 || value < 1 || value > highest) return false;
  *number = value;
  return true;
}

// Adds the method of "--method NAME=FILE".
bool AddMethod(const std::string& text, std::vector<FolderMethod>* methods,
               std::string* error) {
  const size_t equals = text.find('=');
  if (equals == std::string::npos || equals + 1 == text.size()) {
    *error = "--method takes NAME=FILE: " + text;
    return false;
  }
  FolderMethod method{text.substr(0, equals), text.substr(equals + 1)};
  *error = MethodNameProblem(method.name);
  if (!error->empty()) return false;
  for (const FolderMethod& other : *methods) {
    if (NfcName(other.name) == NfcName(method.name)) {
      *error = "method \"" + method.name + "\" is given twice" +
               (other.name == method.name
                    ? ""
                    : " (as \"" + other.name + "\", " + kOneNameInNfc + ")");
      return false;
    }
  }
  methods->push_back(method);
  return true;
}

// Adds the region of "--region NAME=FILE_NAME".
bool AddRegion(const std::string& text, std::vector<SceneRegion>* regions,
               std::string* error) {
  const size_t equals = text.find('=');
  if (equals == std::string::npos || equals + 1 == text.size()) {
    *error = "--region takes NAME=FILE_NAME: " + text;
    return false;
  }
  const SceneRegion region{text.substr(0, equals), text.substr(equals + 1)};
  *error = RegionNameProblem(region.name);
  if (!error->empty()) return false;
  regions->push_back(region);
  return true;
}

// Gives each folder method its run-time file: "--runtime FILE_NAME" the
// one reconstruction's, "--runtime NAME=FILE_NAME" method NAME's, which
// then every method needs.
bool SetRuntimes(BatchCommandLine* c, std::string* error) {
  if (c->runtimes.empty()) return true;
  if (c->methods.empty()) {
    if (c->runtimes.size() == 1) return true;
    *error = "--runtime is given twice";
    return false;
  }
  for (const std::string& text : c->runtimes) {
    const size_t equals = text.find('=');
    FolderMethod* method = nullptr;
    for (FolderMethod& m : c->methods) {
      if (equals != std::string::npos && m.name == text.substr(0, equals)) {
        method = &m;
      }
    }
    if (!method || equals + 1 == text.size() || !method->runtime.empty()) {
      *error =
          "with --method, --runtime takes METHOD=FILE_NAME once for "
          "each method: " +
          text;
      return false;
    }
    method->runtime = text.substr(equals + 1);
  }
  for (const FolderMethod& method : c->methods) {
    if (method.runtime.empty()) {
      *error = "--runtime is not given for method \"" + method.name + "\"";
      return false;
    }
  }
  return true;
}

bool ParseTableDigits(const char* text, int* digits, std::string* error) {
  if (text[0] < '0' || text[0] > '0' + kMaxTableDigits || text[1] != '\0') {
    *error = "--table-digits takes a whole number from 0 to " +
             std::to_string(kMaxTableDigits);
    return false;
  }
  *digits = text[0] - '0';
  return true;
}

// The table's options need the table, and its format is known from its
// name or --table-format.
bool CheckTableOptions(BatchCommandLine* c, std::string* error) {
  if (c->table.empty()) {
    if (c->table_format_name.empty() && c->table_keys.empty() &&
        c->table_digits < 0) {
      return true;
    }
    *error = "--table-format, --table-keys and --table-digits need --table";
    return false;
  }
  if (c->table_digits < 0) c->table_digits = 2;
  if (!c->table_format_name.empty() &&
      !ParseTableFormat(c->table_format_name, &c->table_format)) {
    *error = "--table-format takes latex or markdown";
    return false;
  }
  if (c->table_format_name.empty() &&
      !TableFormatOfPath(c->table, &c->table_format)) {
    *error =
        "--table takes a file name ending in .tex or .md, or --table-format "
        "latex|markdown: " +
        c->table;
    return false;
  }
  return true;
}

// The options, by the value getopt_long gives for each.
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
  kPngCompression,
  kMaxPixels,
  kHelp,
  kNonOccludedGroundTruth,
  kVersion,
  kMethod,
  kTitle,
  kRankBy,
  kErrorCurves,
  kPooled,
  kThresholds,
  kOutlierRate,
  kDense,
  kMaxDisparity,
  kPercentiles,
  kScaledReconstructions,
  kFillHoles,
  kDisparityBins,
  kRegion,
  kRuntime,
  kTable,
  kTableFormat,
  kTableKeys,
  kTableDigits,
  kPaired,
  kGroundTruthInvalid,
  kImage,
  kColorMap,
  kFigures,
};

constexpr option kOptions[] = {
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
    {"png-compression", required_argument, nullptr, kPngCompression},
    {"max-pixels", required_argument, nullptr, kMaxPixels},
    {"help", no_argument, nullptr, kHelp},
    {"non-occluded-ground-truth", required_argument, nullptr,
     kNonOccludedGroundTruth},
    {"version", no_argument, nullptr, kVersion},
    {"method", required_argument, nullptr, kMethod},
    {"title", required_argument, nullptr, kTitle},
    {"rank-by", required_argument, nullptr, kRankBy},
    {"error-curves", no_argument, nullptr, kErrorCurves},
    {"pooled", no_argument, nullptr, kPooled},
    {"thresholds", required_argument, nullptr, kThresholds},
    {"outlier-rate", no_argument, nullptr, kOutlierRate},
    {"dense", no_argument, nullptr, kDense},
    {"max-disparity", required_argument, nullptr, kMaxDisparity},
    {"percentiles", required_argument, nullptr, kPercentiles},
    {"scaled-reconstructions", no_argument, nullptr, kScaledReconstructions},
    {"fill-holes", no_argument, nullptr, kFillHoles},
    {"disparity-bins", required_argument, nullptr, kDisparityBins},
    {"region", required_argument, nullptr, kRegion},
    {"runtime", required_argument, nullptr, kRuntime},
    {"table", required_argument, nullptr, kTable},
    {"table-format", required_argument, nullptr, kTableFormat},
    {"table-keys", required_argument, nullptr, kTableKeys},
    {"table-digits", required_argument, nullptr, kTableDigits},
    {"paired", no_argument, nullptr, kPaired},
    {"ground-truth-invalid", required_argument, nullptr, kGroundTruthInvalid},
    {"image", required_argument, nullptr, kImage},
    {"colormap", required_argument, nullptr, kColorMap},
    {"figures", required_argument, nullptr, kFigures},
    {nullptr, 0, nullptr, 0},
};

// Each Take...Option reads the value of one option of its group into `c`
// and passes any other to the next group; false with the reason for a
// value it refuses or, at the end, for an option that is none (as
// `argument`, the word on the command line).
bool TakeRunOption(int o, const char* value, const char* argument,
                   BatchCommandLine* c, std::string* error) {
  long long number = 0;
  switch (o) {
    case kJobs:
      if (!ParseWholeNumber(value, kMaxJobs, &number)) {
        *error = WholeNumberRule("--jobs", kMaxJobs);
        return false;
      }
      c->options.jobs = static_cast<int>(number);
      break;
    case kMaxPixels:
      if (!ParseWholeNumber(value, kMaxPixelLimit, &number)) {
        *error = WholeNumberRule("--max-pixels", kMaxPixelLimit);
        return false;
      }
      c->options.max_pixels = number;
      break;
    case kThresholds:
      if (!ParseThresholds(value, &c->options.metrics.thresholds, error)) {
        return false;
      }
      break;
    case kOutlierRate:
      c->options.metrics.has_outlier_rate = true;
      break;
    case kDense:
      c->options.metrics.has_dense = true;
      break;
    case kMaxDisparity:
      if (!ParseMaxDisparity(value, &c->options.metrics.max_disparity, error)) {
        return false;
      }
      break;
    case kPercentiles:
      if (!ParsePercentiles(value, &c->options.metrics.percentiles, error)) {
        return false;
      }
      break;
    case kScaledReconstructions:
      c->options.scales_reconstruction = true;
      break;
    case kFillHoles:
      c->options.fills_holes = true;
      break;
    case kDisparityBins:
      if (!ParseDisparityBins(value, &c->options.disparity_bins, error)) {
        return false;
      }
      break;
    case kGroundTruthInvalid:
      if (!ParseGroundTruthInvalid(value, &c->options.ground_truth_invalid,
                                   error)) {
        return false;
      }
      c->options.has_ground_truth_invalid = true;
      break;
    default:
      *error = std::string("unknown option or missing value: ") + argument;
      return false;
  }
  return true;
}

bool TakeOutputOption(int o, const char* value, const char* argument,
                      BatchCommandLine* c, std::string* error) {
  switch (o) {
    case kJson:
      c->json = value;
      break;
    case kCsv:
      c->csv = value;
      break;
    case kVisualizations:
      c->options.images.has_directory = true;
      c->options.images.directory = value;
      break;
    case kTraining:
      c->options.images.has_training_images = true;
      break;
    case kReport:
      c->report = value;
      break;
    case kPngCompression:
      c->png_compression = value;
      if (c->png_compression != "fast" && c->png_compression != "default") {
        *error = "--png-compression takes fast or default";
        return false;
      }
      break;
    case kTitle:
      c->title = value;
      break;
    case kRankBy:
      // Read once every option is known: the thresholds make the keys.
      c->rank_by = value;
      break;
    case kErrorCurves:
      c->has_error_curves = true;
      break;
    case kPooled:
      c->is_pooled = true;
      break;
    case kTable:
      c->table = value;
      break;
    case kTableFormat:
      c->table_format_name = value;
      break;
    case kTableKeys:
      c->table_keys = value;
      break;
    case kTableDigits:
      if (!ParseTableDigits(value, &c->table_digits, error)) return false;
      break;
    case kPaired:
      c->has_paired = true;
      break;
    case kColorMap:
      if (!ParseColorMap(value, &c->options.color_map)) {
        *error = "--colormap takes classic, cubehelix or gray";
        return false;
      }
      c->has_color_map = true;
      break;
    case kFigures:
      c->figures = value;
      break;
    default:
      return TakeRunOption(o, value, argument, c, error);
  }
  return true;
}

bool TakeSceneListOption(int o, const char* value, const char* argument,
                         BatchCommandLine* c, std::string* error) {
  switch (o) {
    case kManifest:
      c->manifest = value;
      break;
    case kReconstruction:
      c->reconstruction = value;
      break;
    case kGroundTruth:
      c->ground_truth = value;
      break;
    case kMask:
      c->mask = value;
      break;
    case kNonOccludedGroundTruth:
      c->non_occluded_ground_truth = value;
      break;
    case kWeights:
      c->weights = value;
      break;
    case kMethod:
      if (!AddMethod(value, &c->methods, error)) return false;
      break;
    case kRegion:
      if (!AddRegion(value, &c->regions, error)) return false;
      break;
    case kRuntime:
      c->runtimes.push_back(value);
      break;
    case kImage:
      c->image = value;
      break;
    default:
      return TakeOutputOption(o, value, argument, c, error);
  }
  return true;
}

// Reads the options and ROOT into `c`, each as it stands; false with the
// reason for one it cannot take. Stops at --help or --version.
bool ReadArguments(int argc, char** argv, BatchCommandLine* c,
                   std::string* error) {
  c->options.jobs = std::max(1u, std::thread::hardware_concurrency());
  opterr = 0;
  int index = 0;
  for (int o; (o = getopt_long(argc, argv, "", kOptions, &index)) != -1;) {
    // An empty value would be taken for no value at all further on.
    if (o != '?' && kOptions[index].has_arg && *optarg == '\0') {
      *error = std::string("empty value for --") + kOptions[index].name;
      return false;
    }
    if (o == kHelp || o == kVersion) {
      c->is_help = o == kHelp;
      c->is_version = o == kVersion;
      return true;
    }
    if (!TakeSceneListOption(o, optarg, argv[optind - 1], c, error)) {
      return false;
    }
  }
  if (optind < argc) c->root = argv[optind++];
  if (optind < argc) {
    *error = std::string("unexpected argument: ") + argv[optind];
    return false;
  }
  return true;
}

// Checks that the options make one of the three forms: a manifest, or
// ROOT with one reconstruction or several methods.
bool CheckForm(BatchCommandLine* c, std::string* error) {
  const bool is_manifest_form = !c->manifest.empty();
  const bool has_names = !c->reconstruction.empty() ||
                         !c->ground_truth.empty() || !c->mask.empty() ||
                         !c->non_occluded_ground_truth.empty() ||
                         !c->methods.empty() || !c->regions.empty() ||
                         !c->runtimes.empty() || !c->image.empty();
  if (is_manifest_form &&
      (!c->root.empty() || has_names || !c->weights.empty())) {
    *error = "--manifest takes no ROOT, file names, --method or --weights";
    return false;
  }
  if (!SetRuntimes(c, error)) return false;
  if (!c->mask.empty() && !c->non_occluded_ground_truth.empty()) {
    *error = "--mask and --non-occluded-ground-truth exclude each other";
    return false;
  }
  if (!c->reconstruction.empty() && !c->methods.empty()) {
    *error = "--reconstruction and --method exclude each other";
    return false;
  }
  if (!is_manifest_form &&
      (c->root.empty() || (c->reconstruction.empty() && c->methods.empty()) ||
       c->ground_truth.empty() ||
       (c->mask.empty() && c->non_occluded_ground_truth.empty()))) {
    *error =
        "give --manifest FILE, or ROOT with --reconstruction, "
        "--ground-truth and --mask";
    return false;
  }
  return true;
}

// Checks that each option has the others it needs, and none it excludes.
bool CheckNeeds(BatchCommandLine* c, std::string* error) {
  if (!CheckTableOptions(c, error)) return false;
  if (c->has_error_curves && c->json.empty()) {
    *error = "--error-curves needs --json";
    return false;
  }
  if (!c->title.empty() && c->report.empty()) {
    *error = "--title needs --report";
    return false;
  }
  // disparity-eval's images, and so --visualizations, keep their colours.
  if (c->has_color_map && c->report.empty()) {
    *error = "--colormap needs --report";
    return false;
  }
  if (!c->image.empty() && c->report.empty()) {
    *error = "--image needs --report";
    return false;
  }
  if (c->options.images.has_training_images &&
      !c->options.images.has_directory) {
    *error = "--training needs --visualizations";
    return false;
  }
  if (!c->png_compression.empty() && c->report.empty() &&
      !c->options.images.has_directory) {
    *error = "--png-compression needs --visualizations or --report";
    return false;
  }
  if (!c->report.empty() && c->options.images.has_directory) {
    *error = "--report writes its own images; it takes no --visualizations";
    return false;
  }
  return true;
}

// What --report sets besides its page: its own images of every scene and
// their fast compression, unless --png-compression says otherwise.
void ApplyReportDefaults(BatchCommandLine* c) {
  // The report's images are only looked at; --visualizations keeps the
  // bytes it always wrote unless asked.
  const std::string compression =
      !c->png_compression.empty() ? c->png_compression
                                  : (c->report.empty() ? "default" : "fast");
  c->options.images.compression =
      compression == "fast" ? PngCompression::kFast : PngCompression::kDefault;
  if (!c->report.empty()) {
    // The report shows every image of a scene, the ground truth's too.
    ImageOutputs& images = c->options.images;
    images.has_directory = true;
    images.directory = c->report;
    images.has_training_images = true;
    images.has_report_images = true;
    images.has_thumbnails = true;
    images.has_comparison_images = true;
    images.has_left_images = true;
    c->options.removes_old_images = true;
  }
}

// Returns false, with a reason, for a command line that is not one of the
// three forms.
bool ParseCommandLine(int argc, char** argv, BatchCommandLine* command_line,
                      std::string* error) {
  if (!ReadArguments(argc, argv, command_line, error)) return false;
  if (command_line->is_help || command_line->is_version) return true;
  if (!CheckForm(command_line, error) || !CheckNeeds(command_line, error)) {
    return false;
  }
  ApplyReportDefaults(command_line);
  return true;
}

bool FindScenesWithWeights(const BatchCommandLine& c,
                           std::vector<BatchScene>* scenes) {
  std::string error;
  const SceneFileNames files{c.ground_truth, c.mask,
                             c.non_occluded_ground_truth, c.regions, c.image};
  const std::string runtime = c.runtimes.empty() ? "" : c.runtimes[0];
  const bool is_found =
      c.methods.empty()
          ? FindScenes(c.root, {"", c.reconstruction, runtime}, files, scenes,
                       &error)
          : FindMethodScenes(c.root, c.methods, files, scenes, &error);
  if (!is_found) {
    PrintError("Cannot read the benchmark folder: " + c.root + " (" + error +
               ")");
    return false;
  }
  if (!c.weights.empty() && !ReadWeights(c.weights, scenes, &error)) {
    PrintError("Cannot read the weights: " + c.weights + " (" + error + ")");
    return false;
  }
  return true;
}

bool ListScenes(const BatchCommandLine& c, std::vector<BatchScene>* scenes) {
  std::string error;
  if (!c.manifest.empty()) {
    if (ReadManifest(c.manifest, scenes, &error)) return true;
    PrintError("Cannot read the manifest: " + c.manifest + " (" + error + ")");
    return false;
  }
  return FindScenesWithWeights(c, scenes);
}

// The layout of the listed scenes (a manifest names their regions), and
// the key of --rank-by in it; a key that is not there is a wrong command
// line, told as ParseCommandLine tells one.
bool ResolveLayout(const std::vector<BatchScene>& scenes, BatchCommandLine* c) {
  c->layout = LayoutOfRun(scenes, c->options);
  if (c->rank_by.empty()) {
    c->rank_key = DefaultRankKey(c->layout);
    return true;
  }
  if (ParseBlockKey(c->rank_by, c->layout, &c->rank_key)) return true;
  // The example is the run's default key, one that exists whatever the
  // thresholds.
  const std::string example =
      BlockKeyName(DefaultRankKey(c->layout), c->layout);
  std::cerr << kProgram << ": "
            << EscapeControlCharacters("--rank-by takes BLOCK.KEY, such as " +
                                       example + ": " + c->rank_by)
            << std::endl
            << kUsage;
  return false;
}

// The table's columns in the listed scenes' layout, its rows' names, and
// the methods --paired compares; a wrong key or too few methods is a wrong
// command line, told as ResolveLayout tells one.
bool ResolvePaperOutputs(const std::vector<BatchScene>& scenes,
                         BatchCommandLine* c) {
  std::string error;
  const std::vector<BlockKey> defaults =
      DefaultTableKeys(c->layout, c->rank_key);
  c->table_columns = defaults;
  if (!c->table_keys.empty() &&
      !ParseTableKeys(c->table_keys, c->layout, &c->table_columns)) {
    std::string example;
    for (const BlockKey& key : defaults) {
      example += (example.empty() ? "" : ",") + BlockKeyName(key, c->layout);
    }
    error = "--table-keys takes BLOCK.KEY,... such as " + example + ": " +
            c->table_keys;
  } else if (c->has_paired && CountMethods(scenes) < 2) {
    error = "--paired needs two methods or more";
  }
  if (!error.empty()) {
    std::cerr << kProgram << ": " << EscapeControlCharacters(error) << std::endl
              << kUsage;
    return false;
  }
  if (c->table.empty()) return true;
  for (const BatchScene& scene : scenes) {
    error = TableNameProblem(scene.method);
    if (!error.empty()) {
      PrintError("The table cannot show a method: " + error);
      return false;
    }
  }
  return true;
}

// A scene folder of that name would stand where the report's page goes.
bool HasReportConflict(const BatchCommandLine& c,
                       const std::vector<BatchScene>& scenes) {
  if (c.report.empty()) return false;
  for (const BatchScene& scene : scenes) {
    if (scene.name == kReportPageName) {
      PrintError(std::string("A scene named ") + kReportPageName +
                 " cannot be in a report.");
      return true;
    }
  }
  return false;
}

// A scene's images go into a folder named after it, which the system
// refuses for a name that long.
bool HasNameTooLongForAFolder(const BatchCommandLine& c,
                              const std::vector<BatchScene>& scenes) {
  if (!c.options.images.has_directory) return false;
  for (const BatchScene& scene : scenes) {
    if (scene.name.size() > kMaxFolderNameBytes) {
      PrintError("A scene name longer than " +
                 std::to_string(kMaxFolderNameBytes) +
                 " bytes cannot be a folder of images: " + scene.name);
      return true;
    }
    // With several methods, each method's images get a folder too.
    if (c.options.images.has_method_folders &&
        scene.method.size() > kMaxFolderNameBytes) {
      PrintError("A method name longer than " +
                 std::to_string(kMaxFolderNameBytes) +
                 " bytes cannot be a folder of images: " + scene.method);
      return true;
    }
  }
  return false;
}

bool HasOutputConflict(const BatchCommandLine& c,
                       const std::vector<BatchScene>& scenes) {
  BatchFiles files;
  files.manifest = c.manifest;
  files.weights = c.weights;
  files.json = c.json;
  files.csv = c.csv;
  files.table = c.table;
  if (!c.report.empty()) {
    files.report_page = JoinOutputPath(c.report, kReportPageName);
  }
  files.images = c.options.images;
  if (!c.figures.empty()) {
    for (const std::string& name : FigureFileNames(c.layout, c.rank_key)) {
      files.figure_files.push_back(JoinOutputPath(c.figures, name));
    }
  }
  files.thresholds = c.options.metrics.thresholds;
  std::string message;
  if (!FindOutputConflict(files, scenes, &message)) return false;
  PrintError(message);
  return true;
}

// Takes the lock of one output (see LockOutput); a folder is made first
// when the lock's place beside it does not exist yet.
bool LockOneOutput(const std::string& role, const std::string& path,
                   bool is_folder) {
  if (path.empty()) return true;
  OutputLock lock = LockOutput(path);
  if (lock == OutputLock::kNoFolder && is_folder && CreateDirectories(path)) {
    lock = LockOutput(path);
  }
  switch (lock) {
    case OutputLock::kTaken:
    case OutputLock::kNoFolder:  // its write fails, and says so
      return true;
    case OutputLock::kBusy:
      PrintError(role + " is being written by another run: " + path);
      return false;
    case OutputLock::kFailed:
      break;
  }
  PrintError("Cannot lock " + role + ": " + OutputLockPath(path));
  return false;
}

// Two runs that write one output at once would mix their files (a page of
// one run beside the images of the other): each output is locked before
// anything is written, and the second run stops.
bool LockOutputs(const BatchCommandLine& c) {
  const std::string& images = c.options.images.directory;
  return LockOneOutput("The JSON file", c.json, false) &&
         LockOneOutput("The CSV file", c.csv, false) &&
         LockOneOutput("The table", c.table, false) &&
         LockOneOutput("The report folder", c.report, true) &&
         (images == c.report ||
          LockOneOutput("The visualization folder", images, true)) &&
         LockOneOutput("The figures folder", c.figures, true);
}

// The report's folder, ready for its images: the old page goes before the
// first image is replaced, so no page ever shows numbers its images do not
// match; the new page is written last.
bool PrepareReportFolder(const std::string& report) {
  if (!CreateDirectories(report)) {
    PrintError("Cannot create the report directory: " + report);
    return false;
  }
  const std::string page = JoinOutputPath(report, kReportPageName);
  if (!RemoveFileIfPresent(page)) {
    PrintError("Cannot remove the old report: " + page);
    return false;
  }
  return true;
}

// Prints every scene's warnings and messages, in the order of the scenes;
// returns whether there was any message.
// With several methods a line names the scene and the method. The methods
// of a scene share its masks, so a warning about one is printed once, with
// the first method that gave it.
bool PrintSceneLines(const std::vector<BatchScene>& scenes,
                     const std::vector<SceneOutcome>& outcomes,
                     bool has_methods) {
  bool has_messages = false;
  std::vector<std::string> scene_warnings;
  for (size_t i = 0; i < scenes.size(); ++i) {
    const std::string who = has_methods
                                ? scenes[i].name + " (" + scenes[i].method + ")"
                                : scenes[i].name;
    if (i == 0 || scenes[i].name != scenes[i - 1].name) scene_warnings.clear();
    for (const std::string& warning : outcomes[i].scene_warnings) {
      PrintError(scenes[i].name + ": " + warning);
    }
    for (const std::string& warning : outcomes[i].warnings) {
      if (std::find(scene_warnings.begin(), scene_warnings.end(), warning) !=
          scene_warnings.end()) {
        continue;
      }
      scene_warnings.push_back(warning);
      PrintError(who + ": " + warning);
    }
    for (const std::string& message : outcomes[i].messages) {
      PrintError(who + ": " + message);
      has_messages = true;
    }
  }
  return has_messages;
}

// The title of a report without --title: the benchmark folder's name, or
// the manifest's without its extension.
std::string DefaultTitle(const BatchCommandLine& c) {
  std::string path = c.manifest.empty() ? c.root : c.manifest;
  if (NamesStandardInput(path)) return ReportInfo().title;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::string name = path.substr(path.rfind('/') + 1);
  if (!c.manifest.empty()) {
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
  }
  return name.empty() || name == "." || name == ".." ? ReportInfo().title
                                                     : name;
}

// The date of the run in `format` (strftime's, in UTC): SOURCE_DATE_EPOCH
// when it is set, so that a report or figure can be made again byte for
// byte, else now, or with `is_now_empty` set, "".
bool RunDate(const char* format, bool is_now_empty, std::string* date) {
  std::time_t seconds = std::time(nullptr);
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (!epoch && is_now_empty) {
    date->clear();
    return true;
  }
  if (epoch) {
    long long value = 0;
    if (!ParseWholeNumber(epoch, INT64_MAX, &value) &&
        std::string(epoch) != "0") {
      return false;
    }
    seconds = static_cast<std::time_t>(value);
  }
  std::tm parts;
  char text[64];
  if (!gmtime_r(&seconds, &parts) ||
      std::strftime(text, sizeof(text), format, &parts) == 0) {
    return false;
  }
  *date = text;
  return true;
}

// The date the report shows.
bool ReportDate(std::string* date) {
  return RunDate("%Y-%m-%d %H:%M UTC", false, date);
}

// The dates of the figures' PDF files, ISO 8601 as cairo takes them; empty
// without SOURCE_DATE_EPOCH, which leaves them to cairo.
bool FigureDate(std::string* date) {
  return RunDate("%Y-%m-%dT%H:%M:%SZ", true, date);
}

// Draws the figures of the run into their folder, each beside the CSV of
// its points; a build without cairo writes the CSV files alone, and says
// so. Returns whether all of them were written.
bool WriteFigures(const BatchCommandLine& c,
                  const std::vector<MethodRun>& methods,
                  const std::string& pdf_date) {
  if (!CreateDirectories(c.figures)) {
    PrintError("Cannot create the figures directory: " + c.figures);
    return false;
  }
  const std::vector<Figure> figures =
      RunFigures(methods, RankMethods(methods, c.layout, c.rank_key), c.layout);
  std::vector<std::string> failed;
  bool is_written = WriteFigureCsvFiles(c.figures, figures, &failed);
#ifdef DISPARITY_EVAL_HAS_FIGURES
  is_written =
      WriteFigureFiles(c.figures, figures, pdf_date, &failed) && is_written;
#else
  (void)pdf_date;
  PrintError(
      "Warning: this build draws no figures (it was built without cairo); "
      "only their CSV files are written: " +
      c.figures);
#endif
  for (const std::string& path : failed) {
    PrintError("Cannot write the figure: " + path);
  }
  return is_written;
}

// The table is made from the run's document, as the Python module makes
// its tables from the results it returns.
bool WriteTable(const BatchCommandLine& c, const nlohmann::json& document) {
  std::string error;
  ResultTable table;
  // With --pooled the table shows the pooled values, not the weighted means.
  if (TableOfDocument(document, c.layout, c.table_columns, c.is_pooled, &table,
                      &error) &&
      WriteResultTable(c.table, table, c.table_format, c.table_digits,
                       &error)) {
    return true;
  }
  PrintError("Cannot write the table: " + c.table +
             (error.empty() ? "" : " (" + error + ")"));
  return false;
}

// Writes the files asked for; returns whether all of them were written.
bool WriteOutputFiles(const BatchCommandLine& c,
                      const std::vector<BatchScene>& scenes,
                      const std::vector<SceneOutcome>& outcomes,
                      const std::vector<MethodRun>& methods,
                      const PairedTests* paired, const std::string& date,
                      const std::string& figure_date) {
  bool is_written = true;
  JsonContent content;
  content.has_error_curves = c.has_error_curves;
  content.paired = paired;
  content.has_pooled = c.is_pooled;
  nlohmann::json document;
  if (!c.json.empty() || !c.table.empty()) {
    document = RunJsonDocument(
        scenes, outcomes, methods,
        RunMetadata(scenes, c.layout, DISPARITY_EVAL_VERSION), content);
  }
  if (!c.json.empty() && !WriteJsonReport(c.json, document)) {
    PrintError("Cannot write the JSON file: " + c.json);
    is_written = false;
  }
  const bool has_methods = methods.size() > 1;
  const std::vector<MethodRun>* pooled = c.is_pooled ? &methods : nullptr;
  if (!c.csv.empty() &&
      !(has_methods
            ? WriteMethodsCsvReport(c.csv, scenes, outcomes, c.layout, pooled)
            : WriteCsvReport(c.csv, scenes, outcomes, c.layout, pooled))) {
    PrintError("Cannot write the CSV file: " + c.csv);
    is_written = false;
  }
  if (!c.table.empty() && !WriteTable(c, document)) is_written = false;
  ReportInfo info;
  info.title = c.title.empty() ? DefaultTitle(c) : c.title;
  info.version = DISPARITY_EVAL_VERSION;
  info.date = date;
  info.layout = c.layout;
  info.rank_by = c.rank_key;
  info.paired = paired;
  info.color_map = c.options.color_map;
  if (!c.report.empty() &&
      !WriteMethodsHtmlReport(c.report, scenes, outcomes, methods, info)) {
    PrintError("Cannot write the report: " +
               JoinOutputPath(c.report, kReportPageName));
    is_written = false;
  }
  if (!c.figures.empty() && !WriteFigures(c, methods, figure_date)) {
    is_written = false;
  }
  return is_written;
}

// Everything is checked that can be before the first scene is evaluated;
// after that, every failure is reported and the exit status is the highest
// of them.
int Run(BatchCommandLine command_line) {
  std::string date;
  std::string figure_date;
  if ((!command_line.report.empty() && !ReportDate(&date)) ||
      (!command_line.figures.empty() && !FigureDate(&figure_date))) {
    PrintError(
        "SOURCE_DATE_EPOCH is not a whole number of seconds since 1970.");
    return kBatchUsage;
  }
  std::vector<BatchScene> scenes;
  if (!ListScenes(command_line, &scenes)) return kBatchUsage;
  if (!ResolveLayout(scenes, &command_line) ||
      !ResolvePaperOutputs(scenes, &command_line)) {
    return kBatchUsage;
  }
  // Each method's images get a folder of their own only when there is
  // more than one, so a run of one method writes what it always has.
  const bool has_methods = CountMethods(scenes) > 1;
  command_line.options.images.has_method_folders = has_methods;
  if (HasReportConflict(command_line, scenes) ||
      HasNameTooLongForAFolder(command_line, scenes) ||
      HasOutputConflict(command_line, scenes)) {
    return kBatchUsage;
  }
  if (!LockOutputs(command_line)) return kBatchSceneFailed;
  if (!command_line.report.empty() &&
      !PrepareReportFolder(command_line.report)) {
    return kBatchSceneFailed;
  }
  command_line.options.shows_progress = isatty(2);
  std::vector<SceneOutcome> outcomes;
  PooledHistograms pooled;
  if (!RunScenes(scenes, command_line.options, &outcomes,
                 command_line.is_pooled ? &pooled : nullptr)) {
    PrintError(kOutOfMemoryMessage);
    return kBatchOutOfMemory;
  }
  // A scene whose second read fails has a message like a failed scene's.
  std::vector<PooledMeans> pooled_means;
  if (command_line.is_pooled) {
    ComputePooledMeans(scenes, command_line.options, pooled, &outcomes,
                       &pooled_means);
  }
  int status = kBatchSuccess;
  if (PrintSceneLines(scenes, outcomes, has_methods)) {
    status = kBatchSceneFailed;
  }
  const std::vector<MethodRun> methods =
      SplitByMethod(scenes, outcomes, &pooled_means);
  const RunLayout& layout = command_line.layout;
  PairedTests paired;
  if (has_methods) {
    PrintMethodTables(methods, layout, std::cout);
    const Ranking ranking = RankMethods(methods, layout, command_line.rank_key);
    PrintRanking(methods, ranking, std::cout);
    const std::string note = CoverageNote(methods, ranking);
    if (!note.empty()) std::cout << note << std::endl << std::endl;
    if (command_line.has_paired) {
      paired = ComparePairs(methods, layout, command_line.rank_key);
      PrintPairedTests(methods, paired, layout, std::cout);
    }
  } else {
    PrintTables(scenes, outcomes, methods[0].means, methods[0].pooled, layout,
                std::cout);
  }
  // Each line was flushed, so a full disk or a closed pipe has shown.
  if (!std::cout) {
    PrintError(kCannotWriteOutput);
    status = std::max(status, kBatchSceneFailed);
  }
  if (!WriteOutputFiles(command_line, scenes, outcomes, methods,
                        command_line.has_paired ? &paired : nullptr, date,
                        figure_date)) {
    status = std::max(status, kBatchSceneFailed);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(ExitOutOfMemory);
  RemoveTemporaryFilesOnSignals();
  BatchCommandLine command_line;
  std::string error;
  if (!ParseCommandLine(argc, argv, &command_line, &error)) {
    std::cerr << "disparity-eval-batch: " << EscapeControlCharacters(error)
              << std::endl
              << kUsage;
    return kBatchUsage;
  }
  if (command_line.is_help || command_line.is_version) {
    if (command_line.is_help) {
      std::cout << kUsage;
    } else {
      std::cout << kProgram << " " << DISPARITY_EVAL_VERSION << "\n";
    }
    if (!std::cout.flush()) {
      PrintError(kCannotWriteOutput);
      return kBatchSceneFailed;
    }
    return kBatchSuccess;
  }
  return Run(command_line);
}
