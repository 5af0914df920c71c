#ifndef IO_WHOLE_FILE_GROUP_H_
#define IO_WHOLE_FILE_GROUP_H_

#include <mutex>
#include <string>
#include <vector>

#include "io/whole_file.h"

// Files written whole into one folder below a root, which take their names
// together: each is written aside and closed while the disk starts on its
// bytes, and CommitWholeFileGroup then waits for all of them at once and
// renames each into place. A writer thus waits for the disk once for a
// scene's images, not once per image, and a file under its final name is
// still always whole. The folder is opened once, as OpenWholeFileBelow
// opens a file's, and held for the group's files. Any number of threads
// may add files to one group at once.
struct WholeFileGroup {
  std::string root;
  std::string directory;  // below `root`, as its path says
  int folder = -1;        // the open folder, or -1 when it cannot be opened
  // A file set aside, or one that failed, under the key its writer gave.
  struct Entry {
    int key = 0;
    std::string path;
    bool is_failed = false;
    WholeFile file;  // set aside, while not failed
  };
  std::mutex mutex;
  std::vector<Entry> entries;
  size_t files_aside = 0;
};

// At most this many files of a group wait for the commit at once; a file
// beyond them takes its name on its own, so that the temporaries of every
// worker's group fit the table of temporary files.
constexpr size_t kMaxFilesAside = 24;

// Opens the folder `directory` below `root` for a group (see
// OpenFolderBelow). When it cannot be opened, every file added fails.
void OpenWholeFileGroup(const std::string& root, const std::string& directory,
                        WholeFileGroup* group);

// Creates the temporary of the file `path`, which lies in the group's
// folder (see OpenWholeFileInFolder). Returns false when it cannot be
// created, or when `path` is not in that folder.
bool OpenWholeFileInGroup(WholeFileGroup* group, const std::string& path,
                          WholeFile* whole);

// Sets the file opened by OpenWholeFileInGroup aside in the group under
// `key` (see SetWholeFileAside), or commits it now when the group holds
// kMaxFilesAside files already. A write that fails is the key's failure.
void AddWholeFileToGroup(WholeFileGroup* group, int key,
                         const std::string& path, WholeFile* whole);

// Records that the file `path` of `key` could not be written.
void AddFailureToGroup(WholeFileGroup* group, int key, const std::string& path);

// Waits until the bytes of every file set aside are on the disk, then
// renames each to its final name, which replaces a file or a link there as
// CommitWholeFile does, and checks once that the folder is still where its
// path leads (else the renamed files are removed again). Fills `failed`
// with the paths of every file that failed, added or now, in the order of
// their keys, and closes the group.
void CommitWholeFileGroup(WholeFileGroup* group,
                          std::vector<std::string>* failed);

#endif  // IO_WHOLE_FILE_GROUP_H_
