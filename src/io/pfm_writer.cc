/*
 * Streams a float map into a pending file, a text header and then binary rows, and commits it only
 * once every write has succeeded; otherwise it is abandoned.
 */
#include "io/pfm_writer.h"

#include <cstdio>
#include <vector>

#include "io/byte_order.h"
#include "io/whole_file.h"

namespace {

bool WriteRows(std::FILE* file, int32_t width, int32_t height,
               const FloatPixels& pixels, bool is_big_endian) {
  if (std::fprintf(file, "Pf\n%d %d\n%s\n", width, height,
                   is_big_endian ? "1" : "-1") < 0) {
    return false;
  }
  std::vector<unsigned char> row(4 * static_cast<size_t>(width));
  // For 3 × 2 pixels, y runs 1, 0 and each row takes 12 bytes; height 0 leaves just the header.
  for (int32_t y = height - 1; y >= 0; --y) {
    const float* source = pixels.data() + static_cast<size_t>(width) * y;
    for (int32_t x = 0; x < width; ++x) {
      FloatToFileBytes(source[x], is_big_endian, row.data() + 4 * x);
    }
    if (std::fwrite(row.data(), 1, row.size(), file) != row.size()) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool WritePfmImage(const std::string& path, const FloatImage& image,
                   bool is_big_endian) {
  WholeFile whole;
  if (!OpenWholeFile(path, &whole)) return false;
  if (!WriteRows(whole.file, image.width, image.height, image.pixels,
                 is_big_endian)) {
    AbandonWholeFile(&whole);
    return false;
  }
  // Buffered rows may still be unwritten here, so only this result tells whether the file is
  // complete.
  return CommitWholeFile(&whole);
}
