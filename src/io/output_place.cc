#include "io/output_place.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// As many links as the system follows in one path before ELOOP.
constexpr int kMaxLinks = 40;

// The file systems that hold no files of their own but the kernel's view
// of the machine: the processes, devices, control groups and the like.
bool IsPseudoFileSystem(uint32_t type) {
  switch (type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
    case EFIVARFS_MAGIC:
    case 0x62656570:  // configfs
    case 0x19800202:  // mqueue
    case 0x42494e4d:  // binfmt_misc
    case 0x65735543:  // fusectl
      return true;
  }
  return false;
}

// A devtmpfs says it is a tmpfs to statfs; the mount table tells them
// apart by the folder's device.
bool IsDevtmpfs(dev_t device) {
  std::ifstream table("/proc/self/mountinfo");
  const std::string wanted =
      std::to_string(major(device)) + ":" + std::to_string(minor(device));
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string id, parent, numbers;
    fields >> id >> parent >> numbers;
    if (numbers != wanted) continue;
    const size_t separator = line.find(" - ");
    if (separator == std::string::npos) continue;
    std::istringstream rest(line.substr(separator + 3));
    std::string type;
    rest >> type;
    if (type == "devtmpfs") return true;
  }
  return false;
}

bool IsBelow(const std::string& path, const std::string& top) {
  return path == top || path.compare(0, top.size() + 1, top + "/") == 0;
}

// Whether the existing folder `real` (a path without links, "." or "..")
// is one of the system's own.
bool IsSystemFolder(const std::string& real) {
  if (IsBelow(real, "/proc") || IsBelow(real, "/sys")) return true;
  struct stat folder;
  if (stat(real.c_str(), &folder) != 0) return false;
  struct stat dev;
  if (IsBelow(real, "/dev") && stat("/dev", &dev) == 0 &&
      dev.st_dev == folder.st_dev) {
    return true;
  }
  struct statfs system;
  if (statfs(real.c_str(), &system) != 0) return false;
  if (IsPseudoFileSystem(static_cast<uint32_t>(system.f_type))) return true;
  return static_cast<uint32_t>(system.f_type) == TMPFS_MAGIC &&
         IsDevtmpfs(folder.st_dev);
}

std::string FolderOf(const std::string& path) {
  const size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return "/";
  const size_t slash = path.rfind('/', end);
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The deepest folder of `path` that exists, without links: `path` itself
// when it exists; empty when not even the working folder can be found.
std::string RealExistingFolder(std::string path) {
  char real[PATH_MAX];
  while (!realpath(path.c_str(), real)) {
    const std::string up = FolderOf(path);
    if (up == path) return "";
    path = up;
  }
  return real;
}

}  // namespace

OutputPlace FindOutputPlace(const std::string& path, OutputKind kind) {
  std::string current = path;
  for (int link = 0; link <= kMaxLinks; ++link) {
    const std::string folder = FolderOf(current);
    if (IsSystemFolder(RealExistingFolder(folder))) {
      return OutputPlace::kSystemFolder;
    }
    struct stat entry;
    if (lstat(current.c_str(), &entry) != 0) return OutputPlace::kOrdinary;
    if (S_ISLNK(entry.st_mode)) {
      char target[PATH_MAX];
      const ssize_t size = readlink(current.c_str(), target, sizeof(target));
      if (size <= 0 || size == static_cast<ssize_t>(sizeof(target))) {
        return OutputPlace::kOrdinary;
      }
      const std::string text(target, static_cast<size_t>(size));
      current = text[0] == '/' ? text : folder + "/" + text;
      continue;
    }
    if (S_ISDIR(entry.st_mode)) {
      if (IsSystemFolder(RealExistingFolder(current))) {
        return OutputPlace::kSystemFolder;
      }
      return kind == OutputKind::kFolder ? OutputPlace::kOrdinary
                                         : OutputPlace::kNotRegular;
    }
    return kind == OutputKind::kFolder || S_ISREG(entry.st_mode)
               ? OutputPlace::kOrdinary
               : OutputPlace::kNotRegular;
  }
  // More links than the system would follow: opening fails on its own.
  return OutputPlace::kOrdinary;
}
