// Feeds arbitrary bytes to the 16-bit PNG map reader. A successful read
// must deliver exactly width × height pixels, each +infinity or a multiple
// of 1/256 from 1/256 to 65535/256; a failed one must give a reason.

#include <cmath>
#include <cstdlib>

#include "io/png_disparity_reader.h"
#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFile file = OpenMemoryFile(data, size);
  FloatImage image;
  std::string error;
  if (ReadPngDisparityImage(file.path, &image, &error)) {
    if (image.width <= 0 || image.height <= 0 || !error.empty() ||
        image.pixels.size() !=
            static_cast<size_t>(image.width) * image.height) {
      std::abort();
    }
    for (const float pixel : image.pixels) {
      const float stored = pixel * 256;
      if (std::isinf(pixel)) continue;
      if (!(stored >= 1 && stored <= 65535) || stored != std::floor(stored)) {
        std::abort();
      }
    }
  } else if (error.empty()) {
    std::abort();
  }
  CloseMemoryFile(&file);
  return 0;
}
