// Feeds arbitrary bytes to the PFM reader. Besides the sanitizers' checks,
// a successful read must deliver exactly width × height pixels and a failed
// one a reason.

#include <cstdlib>

#include "io/pfm_reader.h"
#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFile file = OpenMemoryFile(data, size);
  int32_t width = -1;
  int32_t height = -1;
  std::vector<float> pixels;
  std::string error;
  if (ReadPfmImage(file.path, &width, &height, &pixels, &error)) {
    if (width < 0 || height < 0 || !error.empty() ||
        pixels.size() != static_cast<size_t>(width) * height) {
      std::abort();
    }
  } else if (error.empty()) {
    std::abort();
  }
  CloseMemoryFile(&file);
  return 0;
}
