// The encode floor: loads the first COUNT of the images of a run with "true"
// as raw RGB bytes and encodes them as PNG files with the tool's own writer
// and settings. The images of a run cannot be written faster.
//
// Usage: encode_floor SCENE_DIRECTORY OUTPUT_DIRECTORY WIDTH HEIGHT COUNT

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "bench/bench_scene.h"
#include "io/image_types.h"
#include "io/png_writer.h"

namespace {

bool ReadRaw(const std::string& path, size_t size, RgbImage* image) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  image->resize(size);
  const bool is_read = std::fread(image->data(), 1, size, file) == size;
  std::fclose(file);
  return is_read;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "Usage: encode_floor SCENE_DIRECTORY OUTPUT_DIRECTORY WIDTH "
                 "HEIGHT COUNT"
              << std::endl;
    return 1;
  }
  const std::string scene = argv[1];
  const std::string output = argv[2];
  const int32_t width = std::atoi(argv[3]);
  const int32_t height = std::atoi(argv[4]);
  const int count = std::atoi(argv[5]);
  const size_t size = size_t{3} * width * height;
  RgbImage image;
  for (int i = 0; i < count && i < BenchImageCount(); ++i) {
    if (!ReadRaw(BenchRawImagePath(scene, i), size, &image) ||
        !WritePngImage(output + "/image" + std::to_string(i) + ".png", width,
                       height, true, image)) {
      std::cerr << "Cannot encode image " << i << std::endl;
      return 1;
    }
  }
  return 0;
}
