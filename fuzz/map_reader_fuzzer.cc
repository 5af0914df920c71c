// Feeds arbitrary bytes to the reader that chooses the map format by
// content, so that the sniffer and each reader meet every kind of start.
// Besides CheckMapRead's promises, a successful read names its format, and
// a pixel limit refuses exactly the maps above it.

#include <cstdlib>

#include "io/map_reader.h"
#include "map_read_check.h"
#include "memory_file.h"

namespace {

constexpr int64_t kSmallLimit = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFile file = OpenMemoryFile(data, size);
  FloatImage image;
  MapFileFormat format = MapFileFormat::kUnknown;
  std::string error;
  const bool is_read = ReadMapFile(file.path, &image, &format, &error);
  CheckMapRead(is_read, image, error);
  if (is_read && format == MapFileFormat::kUnknown) std::abort();
  FloatImage limited;
  MapFileFormat limited_format = MapFileFormat::kUnknown;
  std::string limited_error;
  const bool is_limited_read = ReadMapFile(file.path, kSmallLimit, &limited,
                                           &limited_format, &limited_error);
  CheckMapRead(is_limited_read, limited, limited_error);
  const bool fits =
      is_read && static_cast<int64_t>(image.pixels.size()) <= kSmallLimit;
  if (is_limited_read != fits) std::abort();
  if (is_limited_read && limited.pixels.size() != image.pixels.size()) {
    std::abort();
  }
  CloseMemoryFile(&file);
  return 0;
}
