// The read floor: reads a scene's two maps and its mask with the tool's own
// readers and does nothing else. A metrics run cannot be faster.
//
// Usage: read_floor SCENE_DIRECTORY

#include <iostream>

#include "io/image_types.h"
#include "io/pfm_reader.h"
#include "io/png_reader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: read_floor SCENE_DIRECTORY" << std::endl;
    return 1;
  }
  const std::string directory = argv[1];
  FloatImage reconstruction;
  FloatImage ground_truth;
  std::string error;
  GrayImage mask;
  const bool is_read =
      ReadPfmImage(directory + "/reconstruction.pfm", &reconstruction,
                   &error) &&
      ReadPfmImage(directory + "/ground_truth.pfm", &ground_truth, &error) &&
      ReadPngGrayImage(directory + "/mask.png", ground_truth.width,
                       ground_truth.height, &mask) == PngReadResult::kRead;
  if (!is_read) {
    std::cerr << "Cannot read the scene in " << directory << std::endl;
    return 1;
  }
  return 0;
}
