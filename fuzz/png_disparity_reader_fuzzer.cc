// Feeds arbitrary bytes to the 16-bit PNG map reader. Besides
// CheckMapRead's promises, every pixel read is +infinity or a multiple of
// 1/256 from 1/256 to 65535/256.

#include <cmath>
#include <cstdlib>

#include "io/png_disparity_reader.h"
#include "map_read_check.h"
#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFile file = OpenMemoryFile(data, size);
  FloatImage image;
  std::string error;
  const bool is_read = ReadPngDisparityImage(file.path, &image, &error);
  CheckMapRead(is_read, image, error);
  for (size_t i = 0; is_read && i < image.pixels.size(); ++i) {
    const float pixel = image.pixels[i];
    const float stored = pixel * 256;
    if (std::isinf(pixel)) continue;
    if (!(stored >= 1 && stored <= 65535) || stored != std::floor(stored)) {
      std::abort();
    }
  }
  CloseMemoryFile(&file);
  return 0;
}
