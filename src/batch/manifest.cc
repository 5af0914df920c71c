#include "batch/manifest.h"

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cstdint>
#include <string_view>

#include "batch/region_names.h"
#include "batch/scene_check.h"
#include "batch/text_lines.h"

namespace {

// The names of a header line, as offsets into the line: one number per
// column, so a line of many short names costs a few times its size.
std::string_view ColumnAt(const std::string& line, uint32_t begin) {
  const size_t end = line.find('\t', begin);
  return std::string_view(line).substr(
      begin, (end == std::string::npos ? line.size() : end) - begin);
}

bool SplitHeader(const std::string& line, int number,
                 std::vector<uint32_t>* begins, std::string* error) {
  if (line.size() > UINT32_MAX) {
    *error = LineError(number, "too long for a header");
    return false;
  }
  if (line.find('\0') != std::string::npos) {
    *error = LineError(number, "holds a NUL byte");
    return false;
  }
  begins->push_back(0);
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\t') begins->push_back(static_cast<uint32_t>(i + 1));
  }
  for (size_t c = 0; c < begins->size(); ++c) {
    if (ColumnAt(line, (*begins)[c]).empty()) {
      *error =
          LineError(number, "column " + std::to_string(c + 1) + " has no name");
      return false;
    }
  }
  std::vector<uint32_t> sorted = *begins;
  const auto by_name = [&line](uint32_t a, uint32_t b) {
    return ColumnAt(line, a) < ColumnAt(line, b);
  };
  std::sort(sorted.begin(), sorted.end(), by_name);
  for (size_t c = 1; c < sorted.size(); ++c) {
    if (ColumnAt(line, sorted[c - 1]) == ColumnAt(line, sorted[c])) {
      *error = LineError(number, "column \"" +
                                     std::string(ColumnAt(line, sorted[c])) +
                                     "\" appears twice");
      return false;
    }
  }
  return true;
}

// The columns a manifest reads, in the order of their slots.
enum ManifestColumn {
  kScene,
  kReconstruction,
  kGroundTruth,
  kMask,
  kNonOccludedGroundTruth,
  kWeight,
  kMethod,
  kRuntime,
  kImage,
};
constexpr const char* const* kColumnNames = kManifestColumnNames;
constexpr int kColumnCount = kManifestColumnCount;

// The columns of the regions' masks are "region:NAME"; the slot of the
// region i is kColumnCount + i.
constexpr std::string_view kRegionColumnPrefix = kRegionInputPrefix;

// What the header says beyond the slots: which optional columns there are.
struct ManifestColumns {
  bool has_weights = false;
  bool has_non_occluded_ground_truth = false;  // in place of the mask
  bool has_methods = false;
  bool has_runtimes = false;
  bool has_images = false;
  std::vector<std::string> region_names;  // in the order of their columns
};

// Gives the column at `name` the slot of its region when it is one; false
// with the reason when its region name is not one.
bool ReadRegionColumn(std::string_view name, int number, int* slot,
                      std::vector<std::string>* region_names,
                      std::string* error) {
  if (name.substr(0, kRegionColumnPrefix.size()) != kRegionColumnPrefix) {
    return true;
  }
  const std::string region(name.substr(kRegionColumnPrefix.size()));
  const std::string problem = RegionNameProblem(region);
  if (!problem.empty()) {
    *error = LineError(number, problem);
    return false;
  }
  *slot = kColumnCount + static_cast<int>(region_names->size());
  region_names->push_back(region);
  return true;
}

// The non-occluded pixels come from one of two columns, never both.
bool CheckMaskColumn(const bool (&is_present)[kColumnCount], int number,
                     std::string* error) {
  const bool has_mask = is_present[kMask];
  const bool has_ground_truth = is_present[kNonOccludedGroundTruth];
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

// Reads the header: `slots` gets one entry per column, the slot of a known
// column or -1; `columns` tells which optional columns there are.
bool ReadHeader(TextSource* source, std::vector<int>* slots,
                ManifestColumns* columns, std::string* error) {
  std::string line;
  if (!ReadWholeLine(source, &line)) {
    *error = HasReadError(*source) ? "cannot be read" : "no header line";
    return false;
  }
  std::vector<uint32_t> begins;
  if (!SplitHeader(line, source->line_number, &begins, error)) return false;
  bool is_present[kColumnCount] = {};
  slots->assign(begins.size(), -1);
  for (size_t c = 0; c < begins.size(); ++c) {
    for (int k = 0; k < kColumnCount; ++k) {
      if (ColumnAt(line, begins[c]) == kColumnNames[k]) {
        (*slots)[c] = k;
        is_present[k] = true;
      }
    }
    // SplitHeader has refused a column twice, so each region is named once.
    if (!ReadRegionColumn(ColumnAt(line, begins[c]), source->line_number,
                          &(*slots)[c], &columns->region_names, error)) {
      return false;
    }
  }
  for (int k = kScene; k <= kGroundTruth; ++k) {
    if (!is_present[k]) {
      *error = LineError(source->line_number,
                         std::string("no column \"") + kColumnNames[k] + "\"");
      return false;
    }
  }
  if (!CheckMaskColumn(is_present, source->line_number, error)) return false;
  columns->has_weights = is_present[kWeight];
  columns->has_non_occluded_ground_truth = is_present[kNonOccludedGroundTruth];
  columns->has_methods = is_present[kMethod];
  columns->has_runtimes = is_present[kRuntime];
  columns->has_images = is_present[kImage];
  return true;
}

std::string Resolve(const boost::filesystem::path& folder,
                    const std::string& path) {
  const boost::filesystem::path given(path);
  return given.is_absolute() || folder.empty() ? path
                                               : (folder / given).string();
}

// Sets the scene's region and run-time paths from their fields. An empty
// one is refused: resolved, it would name the manifest's folder, or with
// the run time be taken for none.
bool AddOptionalPaths(const std::vector<std::string>& fields,
                      const ManifestColumns& columns,
                      const boost::filesystem::path& folder, BatchScene* scene,
                      std::string* reason) {
  for (size_t r = 0; r < columns.region_names.size(); ++r) {
    const std::string& field = fields[kColumnCount + r];
    if (field.empty()) {
      *reason = EmptyPathReason("region:" + columns.region_names[r]);
      return false;
    }
    scene->regions.push_back({columns.region_names[r], Resolve(folder, field)});
  }
  if (columns.has_runtimes) {
    if (fields[kRuntime].empty()) {
      *reason = EmptyPathReason("runtime");
      return false;
    }
    scene->runtime_path = Resolve(folder, fields[kRuntime]);
  }
  // An empty image field is a scene without one.
  if (columns.has_images && !fields[kImage].empty()) {
    scene->image_path = Resolve(folder, fields[kImage]);
  }
  return true;
}

// Makes a line's fields a scene; false with the reason for the line.
bool MakeScene(const std::vector<std::string>& fields,
               const ManifestColumns& columns,
               const boost::filesystem::path& folder, BatchScene* scene,
               std::string* reason) {
  scene->name = fields[kScene];
  if (columns.has_methods) scene->method = fields[kMethod];
  scene->reconstruction_path = Resolve(folder, fields[kReconstruction]);
  scene->ground_truth_path = Resolve(folder, fields[kGroundTruth]);
  if (columns.has_non_occluded_ground_truth) {
    scene->non_occluded_ground_truth_path =
        Resolve(folder, fields[kNonOccludedGroundTruth]);
  } else {
    scene->mask_path = Resolve(folder, fields[kMask]);
  }
  if (!AddOptionalPaths(fields, columns, folder, scene, reason)) return false;
  if (!CheckSceneEntry(*scene, columns.has_methods, reason)) return false;
  std::string weight_reason;
  if (columns.has_weights &&
      !ParseWeight(fields[kWeight], &scene->weight, &weight_reason)) {
    *reason = WeightReason(fields[kWeight], weight_reason);
    return false;
  }
  return true;
}

bool ReadManifestLines(TextSource* source, const std::string& path,
                       std::vector<BatchScene>* scenes, std::string* error) {
  std::vector<int> slots;
  ManifestColumns manifest_columns;
  if (!ReadHeader(source, &slots, &manifest_columns, error)) return false;
  SceneListCheck check;
  check.unit = "line";
  check.has_methods = manifest_columns.has_methods;
  const std::string columns = std::to_string(slots.size());
  const boost::filesystem::path folder =
      NamesStandardInput(path) ? boost::filesystem::path()
                               : boost::filesystem::path(path).parent_path();
  std::vector<std::string> fields(kColumnCount +
                                  manifest_columns.region_names.size());
  for (;;) {
    size_t count = 0;
    const LineRead read = ReadFields(source, slots, &fields, &count);
    const int number = source->line_number;
    if (read == LineRead::kEnd) break;
    if (read == LineRead::kTooManyFields) {
      *error = LineError(number, "more than " + columns +
                                     " fields where the header has " + columns);
      return false;
    }
    if (read == LineRead::kNulByte) {
      *error = LineError(number, "holds a NUL byte");
      return false;
    }
    if (count != slots.size()) {
      *error = LineError(number, std::to_string(count) +
                                     " fields where the header has " + columns);
      return false;
    }
    BatchScene scene;
    std::string reason;
    if (!MakeScene(fields, manifest_columns, folder, &scene, &reason)) {
      *error = LineError(number, reason);
      return false;
    }
    if (!AddCheckedEntry(scene, number, &check, &reason)) {
      *error = LineError(number, reason);
      return false;
    }
    scenes->push_back(scene);
  }
  if (manifest_columns.has_methods) OrderByScene(scenes);
  if (HasReadError(*source)) {
    *error = "cannot be read";
    return false;
  }
  if (scenes->empty()) {
    *error = "no scene after the header";
    return false;
  }
  return true;
}

}  // namespace

bool ReadManifest(const std::string& path, std::vector<BatchScene>* scenes,
                  std::string* error) {
  TextSource source;
  if (!OpenTextSource(path, true, &source, error)) return false;
  const bool is_read = ReadManifestLines(&source, path, scenes, error);
  CloseTextSource(&source);
  return is_read;
}
