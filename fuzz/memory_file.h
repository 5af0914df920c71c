#ifndef FUZZ_MEMORY_FILE_H_
#define FUZZ_MEMORY_FILE_H_

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

// Holds fuzz input in an anonymous in-memory file, so that readers that take
// a path can be fed without touching the disk.
struct MemoryFile {
  int descriptor = -1;
  std::string path;
};

inline MemoryFile OpenMemoryFile(const uint8_t* data, size_t size) {
  MemoryFile file;
  file.descriptor = memfd_create("fuzz-input", 0);
  if (file.descriptor < 0) std::abort();
  for (size_t done = 0; done < size;) {
    const ssize_t written = write(file.descriptor, data + done, size - done);
    if (written <= 0) std::abort();
    done += static_cast<size_t>(written);
  }
  file.path = "/proc/self/fd/" + std::to_string(file.descriptor);
  return file;
}

inline void CloseMemoryFile(MemoryFile* file) { close(file->descriptor); }

#endif  // FUZZ_MEMORY_FILE_H_
