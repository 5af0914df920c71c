// Feeds arbitrary bytes to the reader that chooses the map format by
// content, so that the sniffer and each reader meet every kind of start.
// Besides CheckMapRead's promises, a successful read names its format.

#include <cstdlib>

#include "io/map_reader.h"
#include "map_read_check.h"
#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFile file = OpenMemoryFile(data, size);
  FloatImage image;
  MapFileFormat format = MapFileFormat::kUnknown;
  std::string error;
  const bool is_read = ReadMapFile(file.path, &image, &format, &error);
  CheckMapRead(is_read, image, error);
  if (is_read && format == MapFileFormat::kUnknown) std::abort();
  CloseMemoryFile(&file);
  return 0;
}
