// Feeds arbitrary bytes to the NumPy reader; besides the sanitizers'
// checks, the read must keep CheckMapRead's promises.

#include "io/npy_reader.h"
#include "map_read_check.h"
#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFile file = OpenMemoryFile(data, size);
  FloatImage image;
  std::string error;
  CheckMapRead(ReadNpyImage(file.path, &image, &error), image, error);
  CloseMemoryFile(&file);
  return 0;
}
