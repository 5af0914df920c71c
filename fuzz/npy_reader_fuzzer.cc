// Feeds arbitrary bytes to the NumPy reader. Besides the sanitizers'
// checks, a successful read must deliver exactly width × height pixels and
// leave the error alone, and a failed one must give a reason.

#include <cstdlib>

#include "io/npy_reader.h"
#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFile file = OpenMemoryFile(data, size);
  FloatImage image;
  std::string error;
  if (ReadNpyImage(file.path, &image, &error)) {
    if (image.width < 0 || image.height < 0 || !error.empty() ||
        image.pixels.size() !=
            static_cast<size_t>(image.width) * image.height) {
      std::abort();
    }
  } else if (error.empty()) {
    std::abort();
  }
  CloseMemoryFile(&file);
  return 0;
}
