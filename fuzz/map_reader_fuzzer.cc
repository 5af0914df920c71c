// Feeds arbitrary bytes to the reader that chooses the map format by
// content, so that the sniffer and each reader meet every kind of start.
// A successful read names a format and delivers width × height pixels; a
// failed one gives a reason.

#include <cstdlib>

#include "io/map_reader.h"
#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFile file = OpenMemoryFile(data, size);
  FloatImage image;
  MapFileFormat format = MapFileFormat::kUnknown;
  std::string error;
  if (ReadMapFile(file.path, &image, &format, &error)) {
    if (format == MapFileFormat::kUnknown || !error.empty() ||
        image.width < 0 || image.height < 0 ||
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
