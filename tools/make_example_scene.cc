// Writes the example scene under examples/: a 200 × 150 synthetic scene
// (see tools/synthetic_scene.h).
//
// Usage: make_example_scene OUTPUT_DIRECTORY

#include <iostream>

#include "tools/synthetic_scene.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: make_example_scene OUTPUT_DIRECTORY" << std::endl;
    return 1;
  }
  const SyntheticScene scene = MakeSyntheticScene(200, 150, 20261230);
  if (!WriteSyntheticScene(scene, argv[1])) {
    std::cerr << "Cannot write the example scene into " << argv[1] << std::endl;
    return 1;
  }
  return 0;
}
