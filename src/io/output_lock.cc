#include "io/output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// The folder and last name of `path`, trailing slashes dropped.
void SplitOutputPath(const std::string& path, std::string* folder,
                     std::string* name) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const size_t slash = trimmed.rfind('/');
  if (slash == std::string::npos) {
    *folder = ".";
    *name = trimmed;
    return;
  }
  *folder = slash == 0 ? "/" : trimmed.substr(0, slash);
  *name = trimmed.substr(slash + 1);
}

}  // namespace

std::string OutputLockPath(const std::string& path) {
  std::string folder;
  std::string name;
  SplitOutputPath(path, &folder, &name);
  char real[PATH_MAX];
  if ((name == "." || name == "..") && realpath(path.c_str(), real)) {
    SplitOutputPath(real, &folder, &name);
  }
  return (folder == "/" ? "/" : folder + "/") + "." + name + ".lock";
}

OutputLock LockOutput(const std::string& path) {
  std::string folder;
  std::string name;
  SplitOutputPath(path, &folder, &name);
  if (name == "." || name == "..") {
    // "--report ." has a name of its own, which the lock goes beside.
    char real[PATH_MAX];
    if (!realpath(path.c_str(), real)) return OutputLock::kFailed;
    SplitOutputPath(real, &folder, &name);
  }
  // The root folder has nothing beside it; nobody writes a report there.
  if (name.empty() || name == "/") return OutputLock::kNoFolder;
  const int folder_descriptor =
      open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_descriptor < 0) {
    return errno == ENOENT ? OutputLock::kNoFolder : OutputLock::kFailed;
  }
  // O_NONBLOCK: a FIFO planted at the name must not hold the run.
  const int descriptor =
      openat(folder_descriptor, ("." + name + ".lock").c_str(),
             O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  close(folder_descriptor);
  if (descriptor < 0) return OutputLock::kFailed;
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    return OutputLock::kFailed;
  }
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(descriptor);
    return error == EWOULDBLOCK ? OutputLock::kBusy : OutputLock::kFailed;
  }
  return OutputLock::kTaken;
}
