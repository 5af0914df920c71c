// The page-cache floor: read()s a scene's two maps whole into memory that is
// faulted in before, and decodes its mask with the tool's PNG reader; no
// header parsing, byte swap, row flip or evaluation. With the files in the
// page cache, no reader of these inputs can be faster.
//
// Usage: page_cache_floor SCENE_DIRECTORY

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "io/image_types.h"
#include "io/pixel_allocator.h"
#include "io/png_reader.h"

namespace {

bool ReadWhole(const std::string& path,
               std::vector<char, PixelAllocator<char>>* bytes) {
  const int descriptor = open(path.c_str(), O_RDONLY);
  if (descriptor < 0) return false;
  struct stat status;
  if (fstat(descriptor, &status) != 0) {
    close(descriptor);
    return false;
  }
  const size_t size = static_cast<size_t>(status.st_size);
  bytes->resize(size);
  // One write per page faults the buffer in before the read copies into it.
  for (size_t i = 0; i < size; i += 4096) (*bytes)[i] = 0;
  size_t done = 0;
  while (done < size) {
    const ssize_t got = read(descriptor, bytes->data() + done, size - done);
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  close(descriptor);
  return done == size;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: page_cache_floor SCENE_DIRECTORY" << std::endl;
    return 1;
  }
  const std::string directory = argv[1];
  std::vector<char, PixelAllocator<char>> reconstruction;
  std::vector<char, PixelAllocator<char>> ground_truth;
  GrayImage mask;
  uint32_t width = 0;
  uint32_t height = 0;
  const bool is_read =
      ReadWhole(directory + "/reconstruction.pfm", &reconstruction) &&
      ReadWhole(directory + "/ground_truth.pfm", &ground_truth) &&
      ReadPngGrayImageOfAnySize(directory + "/mask.png", InputOpening::kAnyFile,
                                &mask, &width, &height) == PngReadResult::kRead;
  if (!is_read) {
    std::cerr << "Cannot read the scene in " << directory << std::endl;
    return 1;
  }
  return 0;
}
