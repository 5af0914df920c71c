#include "io/file_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <tuple>
#include <vector>

namespace {

FileIdentity IdentityOf(const struct stat& status) {
  FileIdentity identity;
  identity.device = status.st_dev;
  identity.inode = status.st_ino;
  return identity;
}

bool IsDirectory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// As many links as the system follows in one path before ELOOP.
constexpr int kMaxLinks = 40;

// The target of the symbolic link at `path`; false when it is none.
bool ReadLink(const std::string& path, std::string* target) {
  char text[4096];
  const ssize_t size = readlink(path.c_str(), text, sizeof(text));
  if (size <= 0 || size == static_cast<ssize_t>(sizeof(text))) return false;
  target->assign(text, static_cast<size_t>(size));
  return true;
}

std::vector<std::string> SplitAtSlashes(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : path) {
    if (c != '/') {
      part += c;
    } else if (!part.empty()) {
      parts.push_back(part);
      part.clear();
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

}  // namespace

bool operator==(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode;
}

bool operator<(const FileIdentity& a, const FileIdentity& b) {
  return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
}

bool operator==(const PathPlace& a, const PathPlace& b) {
  return a.folder == b.folder && a.rest == b.rest;
}

bool operator<(const PathPlace& a, const PathPlace& b) {
  return std::tie(a.folder, a.rest) < std::tie(b.folder, b.rest);
}

bool FindPathPlace(const std::string& path, PathPlace* place) {
  std::vector<std::string> parts = SplitAtSlashes(path);
  if (parts.empty()) return false;
  const std::string last = parts.back();
  parts.pop_back();
  // `existing` is a spelling of the deepest folder found so far; `missing`
  // the folders below it that do not exist (yet). `pending` holds the parts
  // still to walk, the next one last.
  std::string existing = path[0] == '/' ? "/" : ".";
  std::vector<std::string> missing;
  std::vector<std::string> pending(parts.rbegin(), parts.rend());
  int links = 0;
  while (!pending.empty()) {
    const std::string part = pending.back();
    pending.pop_back();
    if (part == ".") continue;
    if (part == "..") {
      if (missing.empty()) {
        existing += "/..";
      } else {
        missing.pop_back();
      }
      continue;
    }
    const std::string next = existing + "/" + part;
    if (missing.empty() && IsDirectory(next)) {
      existing = next;
      continue;
    }
    // A link that leads nowhere yet, such as into a folder the run will
    // make, is where its target will be: followed, as opening would.
    std::string target;
    if (missing.empty() && ReadLink(next, &target) && ++links <= kMaxLinks) {
      if (target[0] == '/') existing = "/";
      const std::vector<std::string> more = SplitAtSlashes(target);
      pending.insert(pending.end(), more.rbegin(), more.rend());
      continue;
    }
    missing.push_back(part);
  }
  struct stat folder;
  if (stat(existing.c_str(), &folder) != 0) return false;
  place->folder = IdentityOf(folder);
  place->rest.clear();
  for (const std::string& part : missing) place->rest += part + "/";
  place->rest += last;
  return true;
}

PathIdentity IdentifyInput(const std::string& path) {
  PathIdentity identity;
  identity.has_place = FindPathPlace(path, &identity.place);
  struct stat file;
  identity.has_file = stat(path.c_str(), &file) == 0;
  if (identity.has_file) identity.file = IdentityOf(file);
  return identity;
}

PathIdentity IdentifyOutput(const std::string& path) {
  PathIdentity identity;
  identity.has_place = FindPathPlace(path, &identity.place);
  struct stat file;
  identity.has_file = lstat(path.c_str(), &file) == 0 && !S_ISLNK(file.st_mode);
  if (identity.has_file) identity.file = IdentityOf(file);
  return identity;
}

PathIdentity IdentifyOpenFile(int descriptor) {
  PathIdentity identity;
  struct stat file;
  identity.has_file = fstat(descriptor, &file) == 0 && S_ISREG(file.st_mode);
  if (identity.has_file) identity.file = IdentityOf(file);
  return identity;
}

bool WouldReplace(const PathIdentity& output, const PathIdentity& input) {
  if (output.has_place && input.has_place && output.place == input.place) {
    return true;
  }
  return output.has_file && input.has_file && output.file == input.file;
}

bool IsLink(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}
