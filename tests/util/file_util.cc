#include "util/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cstdlib>
#include <fstream>
#include <sstream>

ScratchDirectory::ScratchDirectory() {
  std::string pattern =
      (boost::filesystem::temp_directory_path() / "disparity-eval-XXXXXX")
          .string();
  if (!mkdtemp(&pattern[0])) std::abort();
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  boost::system::error_code error;
  // Tests may take away write permission; give it back so all can go. A
  // link is left as it is: changing the mode through it would change its
  // target, which may be anything on the machine (/dev/null, say).
  for (boost::filesystem::recursive_directory_iterator it(path_, error), end;
       !error && it != end; it.increment(error)) {
    if (boost::filesystem::is_symlink(it->symlink_status())) continue;
    fchmodat(AT_FDCWD, it->path().c_str(), 0700, AT_SYMLINK_NOFOLLOW);
  }
  boost::filesystem::remove_all(path_, error);
}

std::string ScratchDirectory::File(const std::string& name) const {
  return path_ + "/" + name;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out.flush());
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool FileExists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  boost::system::error_code error;
  for (boost::filesystem::directory_iterator it(path, error), end;
       !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}
