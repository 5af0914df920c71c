#include "batch/scene_folders.h"

#include <algorithm>
#include <boost/filesystem.hpp>
#include <map>
#include <set>

#include "batch/region_names.h"
#include "batch/scene_check.h"
#include "batch/utf8_text.h"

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

}  // namespace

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
