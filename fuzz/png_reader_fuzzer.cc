// Feeds arbitrary bytes to the PNG mask reader. The expected size is taken
// from the bytes where an IHDR size would stand, so that both the full decode
// and the early stop at another size are reached; it is kept small, as the
// maps it stands for are bounded by their own file size.

#include <cstdlib>

#include "io/png_reader.h"
#include "memory_file.h"

namespace {

uint32_t BigEndianAt(const uint8_t* data, size_t size, size_t offset) {
  if (offset + 4 > size) return 1;
  return (uint32_t{data[offset]} << 24) | (uint32_t{data[offset + 1]} << 16) |
         (uint32_t{data[offset + 2]} << 8) | data[offset + 3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr uint64_t kMaxPixels = uint64_t{1} << 20;
  uint32_t expected_width = BigEndianAt(data, size, 16);
  uint32_t expected_height = BigEndianAt(data, size, 20);
  if (uint64_t{expected_width} * expected_height > kMaxPixels) {
    expected_width = expected_height = 1;
  }
  MemoryFile file = OpenMemoryFile(data, size);
  uint32_t width = 0;
  uint32_t height = 0;
  GrayImage pixels;
  const PngReadResult result = ReadPngGrayImage(
      file.path, static_cast<int32_t>(expected_width),
      static_cast<int32_t>(expected_height), &pixels, &width, &height);
  if (result == PngReadResult::kOtherSize && width == expected_width &&
      height == expected_height) {
    std::abort();
  }
  if (result == PngReadResult::kRead) {
    if (width != expected_width || height != expected_height ||
        pixels.size() != static_cast<size_t>(width) * height) {
      std::abort();
    }
  }
  CloseMemoryFile(&file);
  return 0;
}
