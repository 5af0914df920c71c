#ifndef IO_INPUT_FILE_H_
#define IO_INPUT_FILE_H_

#include <cstdio>
#include <string>

// How a reader opens the file it reads.
enum class InputOpening {
  // fopen(path, "rb") as it stands: a FIFO waits for its writer, and a pipe
  // or device is read as a stream. disparity-eval's own three inputs.
  kAnyFile,
  // Only a regular file is read; a FIFO, socket, device or directory is
  // refused without waiting on it. Every input of a benchmark and of the
  // Python module, where a server reads paths that strangers chose.
  kRegularFile,
};

enum class InputOpened { kOpened, kCannotOpen, kNotRegularFile };

// Opens `path` for reading in binary mode as `opening` says. On kOpened
// `*file` is the open file, which the caller closes; otherwise `*file` is
// left alone. With kRegularFile the file is opened with O_NONBLOCK, so that
// a FIFO without a writer does not block the open, checked with fstat
// and then set back to blocking reads; a path that cannot be opened but
// names something other than a regular file (a socket) is kNotRegularFile
// too.
InputOpened OpenInputFile(const std::string& path, InputOpening opening,
                          std::FILE** file);

#endif  // IO_INPUT_FILE_H_
