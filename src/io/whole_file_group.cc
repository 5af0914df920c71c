#include "io/whole_file_group.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "io/temporary_files.h"

namespace {

// A folder's path as a file's path in it starts: "out/" and "out" name one
// folder.
std::string WithoutEndSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// The commit opens each temporary again to sync it, for reading: a file
// whose owner may not read it (it keeps the bits of a file it replaces)
// takes its name on its own instead, as if the group were full.
bool MayBeOpenedAgain(const WholeFile& whole) {
  struct stat status;
  return fstat(fileno(whole.file), &status) == 0 &&
         (status.st_mode & S_IRUSR) != 0;
}

bool SyncTemporary(int folder, const WholeFile& whole) {
  const int descriptor = openat(folder, whole.temporary_name.c_str(),
                                O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool is_synced = fsync(descriptor) == 0;
  return close(descriptor) == 0 && is_synced;
}

// Syncs, renames and checks the files of `entries` that are set aside;
// those that fail are marked so.
void CommitEntries(const WholeFileGroup& group,
                   std::vector<WholeFileGroup::Entry>* entries) {
  // Every file's bytes were started on their way when it was set aside, so
  // each fsync after the first mostly finds them written.
  for (WholeFileGroup::Entry& entry : *entries) {
    if (!entry.is_failed && !SyncTemporary(group.folder, entry.file)) {
      entry.is_failed = true;
      unlinkat(group.folder, entry.file.temporary_name.c_str(), 0);
    }
  }
  std::vector<WholeFileGroup::Entry*> renamed;
  for (WholeFileGroup::Entry& entry : *entries) {
    if (entry.is_failed) continue;
    if (renameat(group.folder, entry.file.temporary_name.c_str(), group.folder,
                 entry.file.final_name.c_str()) == 0) {
      renamed.push_back(&entry);
    } else {
      entry.is_failed = true;
      unlinkat(group.folder, entry.file.temporary_name.c_str(), 0);
    }
  }
  // A folder moved away meanwhile took the files along, not to where their
  // names say (see CommitWholeFile).
  if (!renamed.empty() &&
      !IsFolderStillBelow(group.folder, group.root, group.directory)) {
    for (WholeFileGroup::Entry* entry : renamed) {
      entry->is_failed = true;
      unlinkat(group.folder, entry->file.final_name.c_str(), 0);
    }
  }
  for (WholeFileGroup::Entry& entry : *entries) {
    LeaveTemporaryFile(entry.file.slot);
    entry.file.slot = -1;
  }
}

}  // namespace

void OpenWholeFileGroup(const std::string& root, const std::string& directory,
                        WholeFileGroup* group) {
  group->root = root;
  group->directory = directory;
  group->folder = OpenFolderBelow(root, directory);
}

bool OpenWholeFileInGroup(WholeFileGroup* group, const std::string& path,
                          WholeFile* whole) {
  const size_t slash = path.rfind('/');
  return group->folder >= 0 && slash != std::string::npos &&
         WithoutEndSlashes(path.substr(0, slash)) ==
             WithoutEndSlashes(group->directory) &&
         OpenWholeFileInFolder(group->folder, group->root, group->directory,
                               path.substr(slash + 1), whole);
}

void AddWholeFileToGroup(WholeFileGroup* group, int key,
                         const std::string& path, WholeFile* whole) {
  bool is_set_aside = false;
  {
    std::lock_guard<std::mutex> lock(group->mutex);
    if (group->files_aside < kMaxFilesAside && MayBeOpenedAgain(*whole)) {
      ++group->files_aside;
      is_set_aside = true;
    }
  }
  if (!is_set_aside) {
    if (!CommitWholeFile(whole)) AddFailureToGroup(group, key, path);
    return;
  }
  WholeFileGroup::Entry entry;
  entry.key = key;
  entry.path = path;
  entry.is_failed = !SetWholeFileAside(whole);
  entry.file = std::move(*whole);
  std::lock_guard<std::mutex> lock(group->mutex);
  group->entries.push_back(std::move(entry));
}

void AddFailureToGroup(WholeFileGroup* group, int key,
                       const std::string& path) {
  WholeFileGroup::Entry entry;
  entry.key = key;
  entry.path = path;
  entry.is_failed = true;
  std::lock_guard<std::mutex> lock(group->mutex);
  group->entries.push_back(std::move(entry));
}

void CommitWholeFileGroup(WholeFileGroup* group,
                          std::vector<std::string>* failed) {
  std::lock_guard<std::mutex> lock(group->mutex);
  CommitEntries(*group, &group->entries);
  std::stable_sort(
      group->entries.begin(), group->entries.end(),
      [](const WholeFileGroup::Entry& a, const WholeFileGroup::Entry& b) {
        return a.key < b.key;
      });
  failed->clear();
  for (const WholeFileGroup::Entry& entry : group->entries) {
    if (entry.is_failed) failed->push_back(entry.path);
  }
  group->entries.clear();
  group->files_aside = 0;
  if (group->folder >= 0) close(group->folder);
  group->folder = -1;
}
