#include "batch/scene_list.h"

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "batch/scene_text.h"

namespace {

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  if (!line.empty() && line.back() == '\t') fields.push_back("");
  return fields;
}

// The data lines of a tab-separated file, with their line numbers.
bool ReadLines(const std::string& path,
               std::vector<std::pair<int, std::string>>* lines,
               std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot be opened";
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    lines->push_back({number, line});
  }
  if (in.bad()) {
    *error = "cannot be read";
    return false;
  }
  return true;
}

bool ParseWeight(const std::string& text, double* weight) {
  if (text.empty()) return false;
  char* end = nullptr;
  *weight = std::strtod(text.c_str(), &end);
  return *end == '\0' && std::isfinite(*weight) && *weight >= 0;
}

// Scene names become folder names under the visualization directory, so
// they must not lead out of it.
bool IsValidSceneName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::string LineError(int number, const std::string& reason) {
  return "line " + std::to_string(number) + ": " + reason;
}

std::string Resolve(const boost::filesystem::path& folder,
                    const std::string& path) {
  const boost::filesystem::path given(path);
  return given.is_absolute() || folder.empty() ? path
                                               : (folder / given).string();
}

// The non-occluded pixels come from one of two columns, never both.
bool CheckMaskColumn(const std::map<std::string, size_t>& columns, int number,
                     std::string* error) {
  const bool has_mask = columns.count("mask") > 0;
  const bool has_ground_truth = columns.count("non_occluded_ground_truth") > 0;
  if (has_mask && has_ground_truth) {
    *error = LineError(number,
                       "the columns \"mask\" and \"non_occluded_ground_truth\" "
                       "exclude each other");
    return false;
  }
  if (!has_mask && !has_ground_truth) {
    *error = LineError(number,
                       "no column \"mask\" or \"non_occluded_ground_truth\"");
    return false;
  }
  return true;
}

bool CheckNames(const std::vector<BatchScene>& scenes, std::string* error) {
  std::set<std::string> names;
  for (const BatchScene& scene : scenes) {
    if (!names.insert(scene.name).second) {
      *error = "scene \"" + scene.name + "\" appears twice";
      return false;
    }
  }
  return true;
}

}  // namespace

bool ReadManifest(const std::string& path, std::vector<BatchScene>* scenes,
                  std::string* error) {
  std::vector<std::pair<int, std::string>> lines;
  if (!ReadLines(path, &lines, error)) return false;
  if (lines.empty()) {
    *error = "no header line";
    return false;
  }
  std::map<std::string, size_t> columns;
  const std::vector<std::string> header = SplitTabs(lines[0].second);
  for (size_t i = 0; i < header.size(); ++i) columns[header[i]] = i;
  for (const char* required : {"scene", "reconstruction", "ground_truth"}) {
    if (!columns.count(required)) {
      *error = LineError(lines[0].first,
                         std::string("no column \"") + required + "\"");
      return false;
    }
  }
  if (!CheckMaskColumn(columns, lines[0].first, error)) return false;
  const bool has_mask = columns.count("mask") > 0;
  const bool has_weights = columns.count("weight") > 0;
  const boost::filesystem::path folder =
      boost::filesystem::path(path).parent_path();
  for (size_t l = 1; l < lines.size(); ++l) {
    const int number = lines[l].first;
    const std::vector<std::string> fields = SplitTabs(lines[l].second);
    if (fields.size() != header.size()) {
      *error = LineError(number, std::to_string(fields.size()) +
                                     " fields where the header has " +
                                     std::to_string(header.size()));
      return false;
    }
    BatchScene scene;
    scene.name = fields[columns["scene"]];
    if (!IsValidSceneName(scene.name)) {
      *error = LineError(number, "scene name \"" + scene.name +
                                     "\" is empty, \".\", \"..\" or has a /");
      return false;
    }
    scene.reconstruction_path =
        Resolve(folder, fields[columns["reconstruction"]]);
    scene.ground_truth_path = Resolve(folder, fields[columns["ground_truth"]]);
    if (has_mask) {
      scene.mask_path = Resolve(folder, fields[columns["mask"]]);
    } else {
      scene.non_occluded_ground_truth_path =
          Resolve(folder, fields[columns["non_occluded_ground_truth"]]);
    }
    std::string reason;
    if (!IsSceneTextValid(scene, &reason)) {
      *error = LineError(number, reason);
      return false;
    }
    if (has_weights && !ParseWeight(fields[columns["weight"]], &scene.weight)) {
      *error = LineError(number, "weight \"" + fields[columns["weight"]] +
                                     "\" is not a number of at least 0");
      return false;
    }
    scenes->push_back(scene);
  }
  return CheckNames(*scenes, error);
}

bool FindScenes(const std::string& root, const std::string& reconstruction,
                const std::string& ground_truth, const std::string& mask,
                const std::string& non_occluded_ground_truth,
                std::vector<BatchScene>* scenes, std::string* error) {
  namespace fs = boost::filesystem;
  boost::system::error_code code;
  std::vector<std::string> names;
  for (fs::directory_iterator it(root, code), end; !code && it != end;
       it.increment(code)) {
    if (fs::is_directory(it->status())) {
      names.push_back(it->path().filename().string());
    }
  }
  if (code) {
    *error = "cannot be read";
    return false;
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const fs::path folder = fs::path(root) / name;
    BatchScene scene;
    scene.name = name;
    scene.reconstruction_path = (folder / reconstruction).string();
    scene.ground_truth_path = (folder / ground_truth).string();
    if (!mask.empty()) scene.mask_path = (folder / mask).string();
    if (!non_occluded_ground_truth.empty()) {
      scene.non_occluded_ground_truth_path =
          (folder / non_occluded_ground_truth).string();
    }
    if (fs::exists(scene.reconstruction_path, code) &&
        fs::exists(scene.ground_truth_path, code) &&
        // One of the two paths is empty.
        fs::exists(scene.mask_path + scene.non_occluded_ground_truth_path,
                   code)) {
      if (!IsSceneTextValid(scene, error)) return false;
      scenes->push_back(scene);
    }
  }
  return true;
}

bool ReadWeights(const std::string& path, std::vector<BatchScene>* scenes,
                 std::string* error) {
  std::vector<std::pair<int, std::string>> lines;
  if (!ReadLines(path, &lines, error)) return false;
  std::map<std::string, BatchScene*> by_name;
  for (BatchScene& scene : *scenes) by_name[scene.name] = &scene;
  for (size_t l = 0; l < lines.size(); ++l) {
    const int number = lines[l].first;
    const std::vector<std::string> fields = SplitTabs(lines[l].second);
    if (l == 0 && fields == std::vector<std::string>{"scene", "weight"}) {
      continue;
    }
    if (fields.size() != 2) {
      *error = LineError(number, "not a scene and a weight");
      return false;
    }
    const auto scene = by_name.find(fields[0]);
    if (scene == by_name.end()) {
      *error = LineError(number, "no scene \"" + fields[0] + "\"");
      return false;
    }
    if (!ParseWeight(fields[1], &scene->second->weight)) {
      *error = LineError(
          number, "weight \"" + fields[1] + "\" is not a number of at least 0");
      return false;
    }
  }
  return true;
}
