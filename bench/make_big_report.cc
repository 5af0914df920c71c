// Writes the report page of a benchmark of many scenes and methods, with
// made-up numbers and curves, for measuring how the page loads and sorts
// (scripts/bench-report). No image is written: the page loads its images
// only near the screen, and the first screen of such a page shows the
// summary table.
//
// Usage: make_big_report DIRECTORY [SCENES [METHODS]]   (default 5000 2)
// Prints the page's bytes, and those per scene beyond the scenes' numbers
// and curve points.

#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch/html_report.h"
#include "batch/methods.h"
#include "evaluation/error_curve.h"
#include "evaluation/metric_fields.h"
#include "io/directories.h"

namespace {

// The same made-up numbers on every machine.
struct Random {
  uint64_t state;
};

double NextUniform(Random* random) {
  random->state =
      random->state * 6364136223846793005ull + 1442695040888963407ull;
  return static_cast<double>(random->state >> 11) / 9007199254740992.0;
}

SceneOutcome MadeUpOutcome(Random* random) {
  SceneOutcome outcome;
  outcome.is_evaluated = true;
  outcome.blocks.resize(2);
  for (MetricValues& block : outcome.blocks) {
    for (int m = 0; m < kMetricCount; ++m) block.push_back(NextUniform(random));
  }
  for (ErrorCurve* curve : {&outcome.non_occluded_curve, &outcome.all_curve}) {
    double fraction = 0;
    for (size_t k = 0; k < ErrorCurveErrors().size(); ++k) {
      fraction += (0.95 - fraction) * NextUniform(random) * 0.3;
      curve->push_back(fraction);
    }
  }
  outcome.width = 3000;
  outcome.height = 2000;
  outcome.lowest_truth = 10;
  outcome.highest_truth = 200;
  return outcome;
}

// The bytes of a scene's own numbers and curve points in the page's data.
size_t OwnBytes(const SceneOutcome& outcome) {
  size_t bytes = 0;
  for (const MetricValues& block : outcome.blocks) {
    bytes += nlohmann::json(block).dump().size();
  }
  return bytes + nlohmann::json(outcome.non_occluded_curve).dump().size() +
         nlohmann::json(outcome.all_curve).dump().size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::cerr << "Usage: make_big_report DIRECTORY [SCENES [METHODS]]"
              << std::endl;
    return 1;
  }
  const std::string directory = argv[1];
  const int scene_count = argc > 2 ? std::atoi(argv[2]) : 5000;
  const int method_count = argc > 3 ? std::atoi(argv[3]) : 2;
  Random random{20261230};
  std::vector<BatchScene> scenes;
  std::vector<SceneOutcome> outcomes;
  size_t own = 0;
  for (int s = 0; s < scene_count; ++s) {
    for (int m = 0; m < method_count; ++m) {
      BatchScene scene;
      scene.name = "scene" + std::to_string(s);
      scene.method = "method" + std::to_string(m);
      scenes.push_back(scene);
      outcomes.push_back(MadeUpOutcome(&random));
      own += OwnBytes(outcomes.back());
    }
  }
  ReportInfo info;
  info.title = std::to_string(scene_count) + " scenes";
  if (!CreateDirectories(directory) ||
      !WriteMethodsHtmlReport(directory, scenes, outcomes,
                              SplitByMethod(scenes, outcomes), info)) {
    std::cerr << "Cannot write the report into " << directory << std::endl;
    return 1;
  }
  std::FILE* page = std::fopen((directory + "/index.html").c_str(), "rb");
  std::fseek(page, 0, SEEK_END);
  const long bytes = std::ftell(page);
  std::fclose(page);
  std::cout << bytes << " " << (bytes - static_cast<long>(own)) / scene_count
            << std::endl;
  return 0;
}
