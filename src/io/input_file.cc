/*
 * Opens a file for reading either with plain fopen or through a descriptor that is opened without
 * blocking, checked and then wrapped in a stream. The check is made on the open descriptor, not
 * the path, so the file checked is the file read.
 */
#include "io/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Serves to choose the reason after open has failed; a path that stat cannot reach gives false and
// so counts as kCannotOpen.
bool IsOtherThanRegularFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

}  // namespace

InputOpened OpenInputFile(const std::string& path, InputOpening opening,
                          std::FILE** file) {
  if (opening == InputOpening::kAnyFile) {
    std::FILE* opened = std::fopen(path.c_str(), "rb");
    if (!opened) return InputOpened::kCannotOpen;
    *file = opened;
    return InputOpened::kOpened;
  }
  // O_NOCTTY: a terminal named as an input does not become this process's
  // controlling terminal on the way to being refused.
  const int descriptor =
      open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    return IsOtherThanRegularFile(path) ? InputOpened::kNotRegularFile
                                        : InputOpened::kCannotOpen;
  }
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    return InputOpened::kNotRegularFile;
  }
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(descriptor);
    return InputOpened::kCannotOpen;
  }
  std::FILE* opened = fdopen(descriptor, "rb");
  // fdopen owns the descriptor only when it succeeds, so after a failure it must be closed here.
  if (!opened) {
    close(descriptor);
    return InputOpened::kCannotOpen;
  }
  *file = opened;
  return InputOpened::kOpened;
}
