#include "batch/scene_list.h"

#include <algorithm>
#include <boost/filesystem.hpp>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>

#include "batch/scene_check.h"
#include "batch/scene_fields.h"
#include "batch/utf8_text.h"

namespace {

constexpr size_t kChunkBytes = size_t{1} << 16;

// A text file read a chunk at a time, so that only the line at hand and
// what is kept of it cost memory, however long the file or its lines.
struct TextSource {
  std::FILE* file = nullptr;
  bool is_owned = false;  // opened here, so closed here
  std::vector<char> chunk;
  size_t position = 0;
  size_t size = 0;
  int line_number = 0;
};

bool FillChunk(TextSource* source) {
  if (source->position < source->size) return true;
  source->chunk.resize(kChunkBytes);
  source->size = std::fread(source->chunk.data(), 1, kChunkBytes, source->file);
  source->position = 0;
  return source->size > 0;
}

int NextByte(TextSource* source) {
  if (!FillChunk(source)) return -1;
  return static_cast<unsigned char>(source->chunk[source->position++]);
}

void CloseTextSource(TextSource* source) {
  if (source->is_owned && source->file) std::fclose(source->file);
  source->file = nullptr;
}

// Opens `path` (standard input when that is allowed and named), skips a
// UTF-8 byte-order mark and refuses a UTF-16 one.
bool OpenTextSource(const std::string& path, bool allows_standard_input,
                    TextSource* source, std::string* error) {
  if (allows_standard_input && NamesStandardInput(path)) {
    source->file = stdin;
  } else {
    source->file = std::fopen(path.c_str(), "rb");
    source->is_owned = true;
  }
  if (!source->file) {
    *error = "cannot be opened";
    return false;
  }
  if (!FillChunk(source)) return true;
  const unsigned char* bytes =
      reinterpret_cast<const unsigned char*>(source->chunk.data());
  if (source->size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) ||
                            (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
    *error = "is UTF-16; save it as UTF-8";
    CloseTextSource(source);
    return false;
  }
  if (source->size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB &&
      bytes[2] == 0xBF) {
    source->position = 3;
  }
  return true;
}

bool HasReadError(const TextSource& source) {
  return source.file && std::ferror(source.file);
}

// Reads the next line that is not empty, whole, without its line end and a
// carriage return before it. Returns false at the end of the file.
bool ReadWholeLine(TextSource* source, std::string* line) {
  for (;;) {
    ++source->line_number;
    line->clear();
    int c;
    while ((c = NextByte(source)) != -1 && c != '\n') {
      line->push_back(static_cast<char>(c));
    }
    if (!line->empty() && line->back() == '\r') line->pop_back();
    if (!line->empty()) return true;
    if (c == -1) return false;
  }
}

enum class LineRead { kLine, kEnd, kTooManyFields, kNulByte };

// Reads the next line that is not empty, split at tabs. Field i goes into
// (*fields)[slots[i]], or is skipped when slots[i] is -1, so a field that
// is not wanted costs no memory. Stops with kTooManyFields at the first
// field beyond slots.size(). `count` receives the number of fields.
LineRead ReadFields(TextSource* source, const std::vector<int>& slots,
                    std::vector<std::string>* fields, size_t* count) {
  for (;;) {
    ++source->line_number;
    for (std::string& field : *fields) field.clear();
    size_t index = 0;
    size_t bytes = 0;
    int last = -1;
    int c;
    while ((c = NextByte(source)) != -1 && c != '\n') {
      ++bytes;
      last = c;
      if (c == '\t') {
        if (++index >= slots.size()) return LineRead::kTooManyFields;
      } else if (c == '\0') {
        return LineRead::kNulByte;
      } else if (slots[index] >= 0) {
        (*fields)[slots[index]].push_back(static_cast<char>(c));
      }
    }
    if (last == '\r') {
      --bytes;
      if (slots[index] >= 0) (*fields)[slots[index]].pop_back();
    }
    if (bytes > 0) {
      *count = index + 1;
      return LineRead::kLine;
    }
    if (c == -1) return LineRead::kEnd;
  }
}

std::string LineError(int number, const std::string& reason) {
  return "line " + std::to_string(number) + ": " + reason;
}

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
constexpr std::string_view kRegionColumnPrefix = "region:";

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

bool ReadWeightLines(TextSource* source, std::vector<BatchScene>* scenes,
                     std::string* error) {
  std::map<std::string, std::vector<BatchScene*>> by_name;
  for (BatchScene& scene : *scenes) by_name[scene.name].push_back(&scene);
  std::map<std::string, int> lines_by_name;
  const std::vector<int> slots = {0, 1};
  std::vector<std::string> fields(2);
  for (bool is_first = true;; is_first = false) {
    size_t count = 0;
    const LineRead read = ReadFields(source, slots, &fields, &count);
    const int number = source->line_number;
    if (read == LineRead::kEnd) break;
    if (read == LineRead::kNulByte) {
      *error = LineError(number, "holds a NUL byte");
      return false;
    }
    if (read == LineRead::kTooManyFields || count != 2) {
      *error = LineError(number, "not a scene and a weight");
      return false;
    }
    if (is_first && fields[0] == "scene" && fields[1] == "weight") continue;
    const auto scene = by_name.find(fields[0]);
    if (scene == by_name.end()) {
      *error = LineError(number, "no scene \"" + fields[0] + "\"");
      return false;
    }
    const auto first = lines_by_name.insert({fields[0], number});
    if (!first.second) {
      *error = LineError(number, "scene \"" + fields[0] +
                                     "\" has a weight already (line " +
                                     std::to_string(first.first->second) + ")");
      return false;
    }
    std::string reason;
    double weight = 1;
    if (!ParseWeight(fields[1], &weight, &reason)) {
      *error = LineError(number, WeightReason(fields[1], reason));
      return false;
    }
    for (BatchScene* method : scene->second) method->weight = weight;
  }
  if (HasReadError(*source)) {
    *error = "cannot be read";
    return false;
  }
  return true;
}

}  // namespace

bool NamesStandardInput(const std::string& path) {
  return path == "-" || path == "/dev/stdin";
}

bool ReadManifest(const std::string& path, std::vector<BatchScene>* scenes,
                  std::string* error) {
  TextSource source;
  if (!OpenTextSource(path, true, &source, error)) return false;
  const bool is_read = ReadManifestLines(&source, path, scenes, error);
  CloseTextSource(&source);
  return is_read;
}

bool ReadWeights(const std::string& path, std::vector<BatchScene>* scenes,
                 std::string* error) {
  TextSource source;
  if (!OpenTextSource(path, false, &source, error)) return false;
  const bool is_read = ReadWeightLines(&source, scenes, error);
  CloseTextSource(&source);
  return is_read;
}

namespace {

// An entry directly under the benchmark folder that may be a scene: a
// folder, or a link that cannot be followed (`reason` says why).
struct FolderEntry {
  std::string name;
  std::string reason;
};

bool ListFolderEntries(const std::string& root,
                       std::vector<FolderEntry>* entries) {
  namespace fs = boost::filesystem;
  boost::system::error_code code;
  for (fs::directory_iterator it(root, code), end; !code && it != end;
       it.increment(code)) {
    boost::system::error_code status_code;
    const fs::file_status status = it->status(status_code);
    FolderEntry entry;
    entry.name = it->path().filename().string();
    // A link to nothing is no folder; one that cannot be followed at all
    // (a loop, say) may well have been one.
    if (status.type() == fs::status_error) {
      entry.reason = status_code.message();
    } else if (!fs::is_directory(status)) {
      continue;
    }
    entries->push_back(entry);
  }
  return !code;
}

// Why a folder's name cannot be a scene's, or "" when it can. A tab or a
// line end would break the lines of the tables and of a weights file.
std::string FolderNameProblem(const std::string& name) {
  if (name.find_first_of("\t\n\r") != std::string::npos) {
    return "folder name \"" + name +
           "\" has a tab, line feed or carriage return";
  }
  if (name == kWeightedMeanName || name == kPooledMeanName) {
    return "a folder named \"" + name + "\" would pass for the means' row";
  }
  return "";
}

// A file that an entry needs from its scene folder: its name there, which
// the messages give, and its path.
struct FolderFile {
  std::string name;
  std::string path;
};

// The first files an entry needs are its three maps, which alone decide
// whether a folder is a scene.
constexpr size_t kMapFileCount = 3;

const std::string& ThirdFileName(const SceneFileNames& files) {
  return files.mask.empty() ? files.non_occluded_ground_truth : files.mask;
}

// The entry of `method` in a scene folder. `needed` receives the files it
// needs there, in the order a message names the missing ones: the
// reconstruction, the ground truth, the third file, the regions' masks and
// the run time.
BatchScene FolderScene(const std::string& name,
                       const boost::filesystem::path& folder,
                       const FolderMethod& method, const SceneFileNames& files,
                       std::vector<FolderFile>* needed) {
  BatchScene scene;
  scene.name = name;
  scene.method = method.name;
  scene.reconstruction_path = (folder / method.reconstruction).string();
  scene.ground_truth_path = (folder / files.ground_truth).string();
  const std::string third = (folder / ThirdFileName(files)).string();
  if (!files.mask.empty()) {
    scene.mask_path = third;
  } else {
    scene.non_occluded_ground_truth_path = third;
  }
  needed->push_back({method.reconstruction, scene.reconstruction_path});
  needed->push_back({files.ground_truth, scene.ground_truth_path});
  needed->push_back({ThirdFileName(files), third});
  for (const SceneRegion& region : files.regions) {
    scene.regions.push_back({region.name, (folder / region.path).string()});
    needed->push_back({region.path, scene.regions.back().path});
  }
  if (!method.runtime.empty()) {
    scene.runtime_path = (folder / method.runtime).string();
    needed->push_back({method.runtime, scene.runtime_path});
  }
  // The image is not needed: without it the scene is shown without it.
  if (!files.image.empty()) scene.image_path = (folder / files.image).string();
  return scene;
}

// Adds whether each file is there to `is_present`, by path, checking each
// path once: false with the reason when one cannot be checked.
bool CheckFiles(const std::vector<FolderFile>& needed,
                std::map<std::string, bool>* is_present, std::string* reason) {
  namespace fs = boost::filesystem;
  for (const FolderFile& file : needed) {
    if (is_present->count(file.path) > 0) continue;
    boost::system::error_code code;
    const fs::file_status status = fs::status(file.path, code);
    if (status.type() == fs::status_error) {
      *reason = code.message();
      return false;
    }
    (*is_present)[file.path] = fs::exists(status);
  }
  return true;
}

// "a", "a and b", "a, b and c".
std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 < names.size() ? ", " : " and ";
    text += names[i];
  }
  return text;
}

std::string LacksMessage(const std::string& folder,
                         const std::vector<std::string>& missing) {
  std::string message = "The scene folder " + folder + " lacks " + missing[0];
  for (size_t i = 1; i < missing.size(); ++i) message += " and " + missing[i];
  return message;
}

// Adds the entries of one folder, one per method. Adds none when the
// folder holds none of the maps, and so is no scene.
void AddSceneFolder(const FolderEntry& entry,
                    const boost::filesystem::path& folder,
                    const std::vector<FolderMethod>& methods,
                    const SceneFileNames& files,
                    std::vector<BatchScene>* scenes) {
  std::vector<BatchScene> found;
  std::vector<std::vector<FolderFile>> needed(methods.size());
  for (size_t m = 0; m < methods.size(); ++m) {
    found.push_back(
        FolderScene(entry.name, folder, methods[m], files, &needed[m]));
  }
  std::string reason = entry.reason;
  std::map<std::string, bool> is_present;
  for (size_t m = 0; reason.empty() && m < needed.size(); ++m) {
    CheckFiles(needed[m], &is_present, &reason);
  }
  if (!reason.empty()) {
    for (BatchScene& scene : found) {
      scene.failure = "Cannot read the scene folder: " + folder.string() +
                      " (" + reason + ")";
    }
    scenes->insert(scenes->end(), found.begin(), found.end());
    return;
  }
  bool is_scene = false;
  for (const std::vector<FolderFile>& files_of_entry : needed) {
    for (size_t i = 0; i < kMapFileCount; ++i) {
      is_scene = is_scene || is_present[files_of_entry[i].path];
    }
  }
  if (!is_scene) return;
  for (size_t m = 0; m < found.size(); ++m) {
    std::vector<std::string> missing;
    for (const FolderFile& file : needed[m]) {
      if (!is_present[file.path]) missing.push_back(file.name);
    }
    if (!missing.empty()) {
      found[m].failure = LacksMessage(folder.string(), missing);
    }
  }
  scenes->insert(scenes->end(), found.begin(), found.end());
}

// Refuses a region that is none or that is given twice.
bool CheckRegionNames(const std::vector<SceneRegion>& regions,
                      std::string* error) {
  std::set<std::string> names;
  for (const SceneRegion& region : regions) {
    *error = RegionNameProblem(region.name);
    if (!error->empty()) return false;
    if (!names.insert(region.name).second) {
      *error = "region \"" + region.name + "\" appears twice";
      return false;
    }
  }
  return true;
}

// The scenes of a benchmark folder, an entry per scene and method; false
// with `error` empty when no entry has all its files.
bool FindFolderScenes(const std::string& root,
                      const std::vector<FolderMethod>& methods,
                      const SceneFileNames& files,
                      std::vector<BatchScene>* scenes, std::string* error) {
  if (!CheckRegionNames(files.regions, error)) return false;
  std::vector<FolderEntry> entries;
  if (!ListFolderEntries(root, &entries)) {
    *error = "cannot be read";
    return false;
  }
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) {
              return a.name < b.name;
            });
  std::map<std::string, std::string> names_by_form;
  for (const FolderEntry& entry : entries) {
    *error = FolderNameProblem(entry.name);
    if (!error->empty()) return false;
    const auto first = names_by_form.insert({NfcName(entry.name), entry.name});
    if (!first.second) {
      *error = "folder names \"" + first.first->second + "\" and \"" +
               entry.name + "\" are " + kOneNameInNfc;
      return false;
    }
  }
  for (const FolderEntry& entry : entries) {
    const size_t first = scenes->size();
    AddSceneFolder(entry, boost::filesystem::path(root) / entry.name, methods,
                   files, scenes);
    for (size_t i = first; i < scenes->size(); ++i) {
      if (!CheckSceneEntry((*scenes)[i], false, error)) return false;
    }
  }
  const bool has_whole_scene = std::any_of(
      scenes->begin(), scenes->end(),
      [](const BatchScene& scene) { return scene.failure.empty(); });
  if (!has_whole_scene) error->clear();
  return has_whole_scene;
}

// The file names that every scene folder must hold for every method, in
// the order of the messages.
std::vector<std::string> SharedFileNames(const SceneFileNames& files) {
  std::vector<std::string> names = {files.ground_truth, ThirdFileName(files)};
  for (const SceneRegion& region : files.regions) {
    names.push_back(region.path);
  }
  return names;
}

bool IsLowerCaseLetter(char c) { return c >= 'a' && c <= 'z'; }

bool IsRegionNameCharacter(char c) {
  return IsLowerCaseLetter(c) || (c >= '0' && c <= '9') || c == '_';
}

bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() &&
         std::string_view(text).substr(text.size() - end.size()) == end;
}

// The names of the blocks and the keys of a scene's results that a region
// cannot take besides the keys of the fields (kSceneFields);
// "NAME_non_occluded" and "disparity_..." are refused apart.
constexpr const char* kReservedRegionNames[] = {
    "non_occluded", "all",      "scene",       "method", "inputs",    "weight",
    "evaluated",    "messages", "error_curve", "filled", "estimated", "counts"};

constexpr size_t kMaxRegionNameBytes = 64;

}  // namespace

std::string RegionNameProblem(const std::string& name) {
  const std::string quoted = "region name \"" + name + "\"";
  if (name.empty() || name.size() > kMaxRegionNameBytes ||
      !IsLowerCaseLetter(name[0]) ||
      !std::all_of(name.begin(), name.end(), IsRegionNameCharacter)) {
    return quoted +
           " is not 1 to 64 lower-case letters, digits and underscores "
           "starting with a letter";
  }
  constexpr std::string_view kNonOccludedEnd = "_non_occluded";
  if (EndsWith(name, kNonOccludedEnd)) {
    return quoted + " would pass for the non-occluded block of region \"" +
           name.substr(0, name.size() - kNonOccludedEnd.size()) + "\"";
  }
  constexpr std::string_view kDisparityStart = "disparity_";
  if (std::string_view(name).substr(0, kDisparityStart.size()) ==
      kDisparityStart) {
    return quoted + " would pass for the block of a range of disparities";
  }
  for (const char* reserved : kReservedRegionNames) {
    if (name == reserved) return quoted + " is reserved";
  }
  for (const SceneField& field : kSceneFields) {
    if (name == field.key) return quoted + " is reserved";
  }
  return "";
}

bool FindScenes(const std::string& root, const FolderMethod& method,
                const SceneFileNames& files, std::vector<BatchScene>* scenes,
                std::string* error) {
  if (FindFolderScenes(root, {method}, files, scenes, error)) return true;
  // Without one whole scene, the names on the command line are the likely
  // fault (a typo, say), not every folder.
  if (error->empty()) {
    std::vector<std::string> names = {method.reconstruction};
    for (const std::string& name : SharedFileNames(files)) {
      names.push_back(name);
    }
    if (!method.runtime.empty()) names.push_back(method.runtime);
    *error = "no folder holds all of " + JoinNames(names);
  }
  return false;
}

bool FindMethodScenes(const std::string& root,
                      const std::vector<FolderMethod>& methods,
                      const SceneFileNames& files,
                      std::vector<BatchScene>* scenes, std::string* error) {
  if (FindFolderScenes(root, methods, files, scenes, error)) return true;
  if (error->empty()) {
    const bool has_runtimes =
        std::any_of(methods.begin(), methods.end(),
                    [](const FolderMethod& m) { return !m.runtime.empty(); });
    std::vector<std::string> names = SharedFileNames(files);
    names.push_back(has_runtimes
                        ? "the reconstruction and run time of any method"
                        : "the reconstruction of any method");
    *error = "no folder holds " + JoinNames(names);
  }
  return false;
}

std::vector<NamedInput> NamedInputsOf(const BatchScene& scene) {
  const bool has_mask = scene.non_occluded_ground_truth_path.empty();
  std::vector<NamedInput> inputs = {
      {"reconstruction", &scene.reconstruction_path},
      {"ground_truth", &scene.ground_truth_path},
      has_mask ? NamedInput{"mask", &scene.mask_path}
               : NamedInput{"non_occluded_ground_truth",
                            &scene.non_occluded_ground_truth_path}};
  for (const SceneRegion& region : scene.regions) {
    inputs.push_back(
        {std::string(kRegionColumnPrefix) + region.name, &region.path});
  }
  if (!scene.runtime_path.empty()) {
    inputs.push_back({"runtime", &scene.runtime_path});
  }
  return inputs;
}
