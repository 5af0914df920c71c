// Feeds arbitrary bytes to the colour PNG reader of a scene's left image:
// it either gives an image of three bytes per pixel within the pixel limit,
// or a reason.

#include <cstdlib>
#include <string>

#include "io/png_color_reader.h"
#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int64_t kMaxPixels = int64_t{1} << 20;
  MemoryFile file = OpenMemoryFile(data, size);
  ColorImage image;
  std::string error;
  if (ReadPngColorImage(file.path, kMaxPixels, &image, &error)) {
    const int64_t pixels = int64_t{image.width} * image.height;
    if (image.width < 1 || image.height < 1 || pixels > kMaxPixels ||
        image.pixels.size() != static_cast<size_t>(3 * pixels)) {
      std::abort();
    }
  } else if (error.empty()) {
    std::abort();
  }
  CloseMemoryFile(&file);
  return 0;
}
