#ifndef IO_WHOLE_FILE_H_
#define IO_WHOLE_FILE_H_

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// A file being written whole. Its bytes go to a temporary file, created
// anew in the same folder, that takes the final name only once it is
// complete, so the final name holds either the file it had or the whole new
// one. A temporary still open is known to RemoveTemporaryFiles.
struct WholeFile {
  std::FILE* file = nullptr;  // the temporary, open for writing
  int folder = -1;            // the folder of both names, open
  // For OpenWholeFileBelow, the root and the folders below it that lead to
  // `folder`, which are checked again once the file has its name.
  std::string root;
  std::string below;
  std::string temporary_name;
  std::string final_name;
  int slot = -1;  // the temporary's entry in the table of temporary files
  // Whether `folder` is this file's own to close, or a group's (see
  // whole_file_group.h).
  bool owns_folder = true;
  // The stream's buffer: writes reach the file a MiB at a time, not in the
  // 4 KiB that stdio would choose.
  std::unique_ptr<char[]> buffer;
};

// Creates the temporary file for `path`, with the permission bits of the
// file it will replace, if any. Returns false, leaving nothing behind, when
// the folder cannot be opened, the temporary cannot be created, or `path`
// holds what a file must not replace: a directory, a device, a FIFO, a
// socket, or a symbolic link to a device, FIFO or socket. Links among the
// folders of `path` are followed: they were given by the user.
bool OpenWholeFile(const std::string& path, WholeFile* whole);

// As OpenWholeFile, for a file in folders the tool makes below `root` (a
// scene's folder of images): `path` is `root` followed by the folders and
// the name below it. `root` is opened as its path says; each folder below
// it is opened from the one above, never through a symbolic link, and the
// file is created and renamed within the last of them, so a folder swapped
// for a link while the run goes on cannot lead the write elsewhere.
// CommitWholeFile then fails, removing the new file, when that folder is no
// longer the one `path` leads to.
bool OpenWholeFileBelow(const std::string& root, const std::string& path,
                        WholeFile* whole);

// Opens the folder `directory`, which lies below `root` as the folder of a
// file of OpenWholeFileBelow does, the same way (and pauses there as that
// does for the tests); -1 when it cannot be opened.
int OpenFolderBelow(const std::string& root, const std::string& directory);

// Whether the open `folder` is still the one that `directory`, below
// `root`, leads to.
bool IsFolderStillBelow(int folder, const std::string& root,
                        const std::string& directory);

// As OpenWholeFileBelow, for the file `name` in the open `folder` that
// OpenFolderBelow(root, directory) gave, which stays the caller's: it is
// not closed with the file, and must stay open until the file is
// committed, abandoned or set aside.
bool OpenWholeFileInFolder(int folder, const std::string& root,
                           const std::string& directory,
                           const std::string& name, WholeFile* whole);

// Writes out what is buffered, has the kernel start writing the bytes to
// the disk without waiting for them, and closes the temporary, which keeps
// its entry in the table of temporary files: `whole` keeps its names and
// slot for a commit of several files at once (see whole_file_group.h).
// Returns false, with the temporary removed and `whole` closed, when a
// write fails.
bool SetWholeFileAside(WholeFile* whole);

// Removes the files `names` from the folder `folder`, which lies below
// `root` as a file of OpenWholeFileBelow does and is opened the same way;
// a name that is not there is no failure. Returns false when the folder
// cannot be opened or a file in it cannot be removed.
bool RemoveFilesBelow(const std::string& root, const std::string& folder,
                      const std::vector<std::string>& names);

// The environment variable that names a FIFO for the tests: the first
// OpenWholeFileBelow or OpenFolderBelow of the process, once its folders
// are open, opens it and reads it to its end before it creates a file, so
// that a test can change the folders at that point.
constexpr char kPauseFifoVariable[] = "DISPARITY_EVAL_TEST_PAUSE_FIFO";

// Writes out what is buffered, waits until the bytes are on the disk,
// closes the temporary and renames it to the final name, which replaces a
// file or a symbolic link there (the link, never its target). Returns
// false, with the temporary removed and the final name as it was, when any
// of that fails. `whole` is closed afterwards either way.
bool CommitWholeFile(WholeFile* whole);

// Closes and removes the temporary; the final name keeps what it had.
void AbandonWholeFile(WholeFile* whole);

// Writes `bytes` as the whole file `path` (see OpenWholeFile).
bool WriteWholeFile(const std::string& path, const std::string& bytes);

// Removes the file or symbolic link at `path` (a link, not its target).
// Returns true when nothing is left there, also when nothing was.
bool RemoveFileIfPresent(const std::string& path);

#endif  // IO_WHOLE_FILE_H_
