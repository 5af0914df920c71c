#include "io/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "io/temporary_files.h"

namespace {

// Every temporary of this process has a name of its own: the process id
// and a counter. A name left by an earlier process of the same id is
// skipped, and so is one in use.
std::atomic<unsigned long> temporary_counter{0};
constexpr int kNameAttempts = 64;
constexpr size_t kBufferBytes = size_t{1} << 20;

std::string TemporaryName(const std::string& final_name) {
  // The start of the final name tells a user what the file was; the name
  // stays short enough for the table of temporary files.
  return "." + final_name.substr(0, 40) + "." + std::to_string(getpid()) + "-" +
         std::to_string(temporary_counter++) + ".tmp";
}

void SplitPath(const std::string& path, std::string* folder,
               std::string* name) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *folder = ".";
    *name = path;
    return;
  }
  *folder = slash == 0 ? "/" : path.substr(0, slash);
  *name = path.substr(slash + 1);
}

bool IsStream(mode_t mode) {
  return S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode) || S_ISSOCK(mode);
}

// Tells whether a new file may take `name`. When a file is there,
// `has_mode` is set and `mode` receives its permission bits.
bool MayReplace(int folder, const std::string& name, bool* has_mode,
                mode_t* mode) {
  struct stat entry;
  if (fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT;
  }
  if (S_ISREG(entry.st_mode)) {
    *has_mode = true;
    *mode = entry.st_mode & 0777;
    return true;
  }
  if (!S_ISLNK(entry.st_mode)) return false;
  // A link to a device or a FIFO (/dev/stdout, say) is someone's way to a
  // stream; replacing it would break that for everybody else.
  struct stat target;
  return fstatat(folder, name.c_str(), &target, 0) != 0 ||
         !IsStream(target.st_mode);
}

void CloseFolder(WholeFile* whole) {
  LeaveTemporaryFile(whole->slot);
  whole->slot = -1;
  if (whole->folder >= 0 && whole->owns_folder) close(whole->folder);
  whole->folder = -1;
}

// Creates the temporary file, entered in the table before it exists.
int CreateTemporary(WholeFile* whole, mode_t mode) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    whole->temporary_name = TemporaryName(whole->final_name);
    whole->slot = EnterTemporaryFile(whole->folder, whole->temporary_name);
    if (whole->slot < 0) return -1;
    const int descriptor =
        openat(whole->folder, whole->temporary_name.c_str(),
               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (descriptor >= 0) return descriptor;
    const int error = errno;
    LeaveTemporaryFile(whole->slot);
    whole->slot = -1;
    if (error != EEXIST) return -1;
  }
  return -1;
}

bool IsFileName(const std::string& name) {
  return !name.empty() && name != "." && name != "..";
}

std::vector<std::string> SplitAtSlashes(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// The part of `path` below `root`: true when `path` is `root` or lies
// below it, spelt as `root` then a slash.
bool FindPathBelow(const std::string& root, const std::string& path,
                   std::string* below) {
  if (root.empty() || path.compare(0, root.size(), root) != 0) return false;
  *below = path.substr(root.size());
  return root.back() == '/' || below->empty() || (*below)[0] == '/';
}

// Opens `root`, then each folder of `below` from the one above it without
// following a link; -1 when any of them cannot be opened.
int OpenFoldersBelow(const std::string& root, const std::string& below) {
  int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const std::string& part : SplitAtSlashes(below)) {
    if (folder < 0) break;
    const int next = openat(folder, part.c_str(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(folder);
    folder = next;
  }
  return folder;
}

// Whether `folder` is still the folder that `root` and `below` lead to.
bool IsStillThere(int folder, const std::string& root,
                  const std::string& below) {
  const int again = OpenFoldersBelow(root, below);
  if (again < 0) return false;
  struct stat first;
  struct stat second;
  const bool is_same =
      fstat(folder, &first) == 0 && fstat(again, &second) == 0 &&
      first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  close(again);
  return is_same;
}

// The pause of kPauseFifoVariable, once in a process.
void PauseForTest() {
  static std::atomic<bool> has_paused{false};
  const char* fifo = std::getenv(kPauseFifoVariable);
  if (!fifo || has_paused.exchange(true)) return;
  const int descriptor = open(fifo, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return;
  char byte;
  while (read(descriptor, &byte, 1) > 0) {
  }
  close(descriptor);
}

// Creates the temporary in the open folder of `whole`.
bool OpenInFolder(WholeFile* whole) {
  // A new file gets what fopen would give it; one that replaces a file
  // keeps that file's permissions, so a private result stays private.
  bool has_mode = false;
  mode_t mode = 0666;
  if (!MayReplace(whole->folder, whole->final_name, &has_mode, &mode)) {
    CloseFolder(whole);
    return false;
  }
  const int descriptor = CreateTemporary(whole, has_mode ? mode : 0666);
  if (descriptor < 0) {
    CloseFolder(whole);
    return false;
  }
  // The mode given to openat passes through the umask; a replaced file's
  // bits are set as they were.
  if (has_mode) fchmod(descriptor, mode);
  whole->file = fdopen(descriptor, "wb");
  if (!whole->file) {
    close(descriptor);
    unlinkat(whole->folder, whole->temporary_name.c_str(), 0);
    CloseFolder(whole);
    return false;
  }
  whole->buffer.reset(new char[kBufferBytes]);
  setvbuf(whole->file, whole->buffer.get(), _IOFBF, kBufferBytes);
  return true;
}

}  // namespace

bool OpenWholeFile(const std::string& path, WholeFile* whole) {
  *whole = WholeFile();
  std::string folder;
  SplitPath(path, &folder, &whole->final_name);
  if (!IsFileName(whole->final_name)) return false;
  whole->folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (whole->folder < 0) return false;
  return OpenInFolder(whole);
}

bool OpenWholeFileBelow(const std::string& root, const std::string& path,
                        WholeFile* whole) {
  *whole = WholeFile();
  std::string rest;
  if (!FindPathBelow(root, path, &rest) || rest.empty()) return false;
  std::string below;
  SplitPath(rest, &below, &whole->final_name);
  if (!IsFileName(whole->final_name)) return false;
  if (below == ".") below.clear();
  whole->root = root;
  whole->below = below;
  whole->folder = OpenFoldersBelow(root, below);
  if (whole->folder < 0) return false;
  PauseForTest();
  return OpenInFolder(whole);
}

int OpenFolderBelow(const std::string& root, const std::string& directory) {
  std::string below;
  if (!FindPathBelow(root, directory, &below)) return -1;
  const int folder = OpenFoldersBelow(root, below);
  if (folder >= 0) PauseForTest();
  return folder;
}

bool IsFolderStillBelow(int folder, const std::string& root,
                        const std::string& directory) {
  std::string below;
  return FindPathBelow(root, directory, &below) &&
         IsStillThere(folder, root, below);
}

bool OpenWholeFileInFolder(int folder, const std::string& root,
                           const std::string& directory,
                           const std::string& name, WholeFile* whole) {
  *whole = WholeFile();
  if (!IsFileName(name) || name.find('/') != std::string::npos ||
      !FindPathBelow(root, directory, &whole->below)) {
    return false;
  }
  whole->root = root;
  whole->final_name = name;
  whole->folder = folder;
  whole->owns_folder = false;
  return OpenInFolder(whole);
}

bool SetWholeFileAside(WholeFile* whole) {
  bool is_written = std::fflush(whole->file) == 0;
  // Only a start: the bytes go to the disk while the next file is made,
  // and the commit's fsync finds them there or on their way.
  if (is_written) {
    sync_file_range(fileno(whole->file), 0, 0, SYNC_FILE_RANGE_WRITE);
  }
  const bool is_closed = std::fclose(whole->file) == 0;
  whole->file = nullptr;
  whole->buffer.reset();
  if (is_written && is_closed) return true;
  unlinkat(whole->folder, whole->temporary_name.c_str(), 0);
  CloseFolder(whole);
  return false;
}

bool CommitWholeFile(WholeFile* whole) {
  // fflush and fclose write what stdio still buffers, so a full disk may
  // show only there; fsync makes sure the name never comes to the new file
  // before its bytes do.
  bool is_written = std::fflush(whole->file) == 0;
  is_written = is_written && fsync(fileno(whole->file)) == 0;
  const bool is_closed = std::fclose(whole->file) == 0;
  whole->file = nullptr;
  whole->buffer.reset();
  const bool is_renamed =
      is_written && is_closed &&
      renameat(whole->folder, whole->temporary_name.c_str(), whole->folder,
               whole->final_name.c_str()) == 0;
  if (!is_renamed) unlinkat(whole->folder, whole->temporary_name.c_str(), 0);
  // A folder moved away while the file was written took the file along,
  // not to where its name says: the write did not reach its place.
  const bool is_in_place =
      is_renamed && (whole->root.empty() ||
                     IsStillThere(whole->folder, whole->root, whole->below));
  if (is_renamed && !is_in_place) {
    unlinkat(whole->folder, whole->final_name.c_str(), 0);
  }
  CloseFolder(whole);
  return is_in_place;
}

void AbandonWholeFile(WholeFile* whole) {
  if (whole->file) std::fclose(whole->file);
  whole->file = nullptr;
  whole->buffer.reset();
  if (whole->folder >= 0) {
    unlinkat(whole->folder, whole->temporary_name.c_str(), 0);
  }
  CloseFolder(whole);
}

bool RemoveFilesBelow(const std::string& root, const std::string& folder,
                      const std::vector<std::string>& names) {
  std::string below;
  if (!FindPathBelow(root, folder, &below)) return false;
  const int descriptor = OpenFoldersBelow(root, below);
  if (descriptor < 0) return false;
  bool is_removed = true;
  for (const std::string& name : names) {
    if (unlinkat(descriptor, name.c_str(), 0) != 0 && errno != ENOENT) {
      is_removed = false;
    }
  }
  close(descriptor);
  return is_removed;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  WholeFile whole;
  if (!OpenWholeFile(path, &whole)) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), whole.file) != bytes.size()) {
    AbandonWholeFile(&whole);
    return false;
  }
  return CommitWholeFile(&whole);
}

bool RemoveFileIfPresent(const std::string& path) {
  return unlink(path.c_str()) == 0 || errno == ENOENT;
}
