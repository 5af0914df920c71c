// Writes an example scene: a 200 × 150 synthetic scene (see
// tools/synthetic_scene.h). examples/scene is the one of the default seed;
// the scenes of examples/benchmark have the seeds 1, 2 and 3.
//
// Usage: make_example_scene OUTPUT_DIRECTORY [SEED]

#include <cstdlib>
#include <iostream>

#include "tools/synthetic_scene.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "Usage: make_example_scene OUTPUT_DIRECTORY [SEED]"
              << std::endl;
    return 1;
  }
  const uint64_t seed =
      argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 20261230;
  const SyntheticScene scene = MakeSyntheticScene(200, 150, seed);
  if (!WriteSyntheticScene(scene, argv[1])) {
    std::cerr << "Cannot write the example scene into " << argv[1] << std::endl;
    return 1;
  }
  return 0;
}
