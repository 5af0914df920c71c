// Writes the example scene: a slanted background plane and a slanted disc in
// front of it, the band of background that the disc hides from the other
// view, ground-truth holes, and a reconstruction with noise, outliers and
// holes. Every number comes from a fixed seed and plain float arithmetic, so
// the files are the same on every machine.
//
// Usage: make_example_scene OUTPUT_DIRECTORY

#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "io/output_path.h"
#include "io/pfm_writer.h"
#include "io/png_writer.h"

namespace {

constexpr int32_t kWidth = 200;
constexpr int32_t kHeight = 150;

// splitmix64: small, fast and the same everywhere, unlike the standard
// library's distributions.
struct Random {
  uint64_t state;
};

uint64_t NextBits(Random* random) {
  uint64_t z = (random->state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Uniform in [0, 1).
float NextUniform(Random* random) {
  return static_cast<float>(NextBits(random) >> 40) / 16777216.0f;
}

// Roughly normal with mean 0 and deviation 1: the sum of four uniforms.
float NextNoise(Random* random) {
  float sum = 0;
  for (int i = 0; i < 4; ++i) sum += NextUniform(random);
  return (sum - 2.0f) * 1.7320508f;
}

struct Scene {
  std::vector<float> ground_truth;
  std::vector<float> reconstruction;
  std::vector<uint8_t> mask;
};

float BackgroundDisparity(int32_t x, int32_t y) {
  return 18.0f + 0.06f * static_cast<float>(x) + 0.03f * static_cast<float>(y);
}

float DiscDisparity(int32_t x, int32_t y) {
  return 52.0f + 0.08f * static_cast<float>(x) - 0.05f * static_cast<float>(y);
}

bool IsInDisc(int32_t x, int32_t y) {
  const int32_t dx = x - 125;
  const int32_t dy = y - 72;
  return dx * dx + dy * dy <= 38 * 38;
}

// The background just left of the disc is hidden from the right view: a
// pixel is occluded when the disc lies within the disparity step to its
// right on the same row.
bool IsOccluded(int32_t x, int32_t y) {
  if (IsInDisc(x, y)) return false;
  const int32_t step =
      static_cast<int32_t>(DiscDisparity(x, y) - BackgroundDisparity(x, y));
  for (int32_t k = 1; k <= step && x + k < kWidth; ++k) {
    if (IsInDisc(x + k, y)) return true;
  }
  return false;
}

Scene MakeScene() {
  const float infinity = std::numeric_limits<float>::infinity();
  Random random{20261230};
  Scene scene;
  const size_t pixel_count = static_cast<size_t>(kWidth) * kHeight;
  scene.ground_truth.resize(pixel_count);
  scene.reconstruction.resize(pixel_count);
  scene.mask.resize(pixel_count);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const size_t i = static_cast<size_t>(y) * kWidth + x;
      const bool is_disc = IsInDisc(x, y);
      const float truth =
          is_disc ? DiscDisparity(x, y) : BackgroundDisparity(x, y);
      // A patch in the top right corner and scattered pixels have no value.
      const bool has_truth =
          !(x >= 170 && y < 25) && NextUniform(&random) >= 0.02f;
      scene.ground_truth[i] = has_truth ? truth : infinity;
      const bool is_occluded = IsOccluded(x, y);
      scene.mask[i] = !has_truth ? 0 : is_occluded ? 128 : 255;

      float estimate = truth + 0.35f * NextNoise(&random);
      // In the hidden band a matcher tends to take the disc's disparity.
      if (is_occluded && NextUniform(&random) < 0.6f) {
        estimate = DiscDisparity(x, y) + 0.5f * NextNoise(&random);
      }
      const float event = NextUniform(&random);
      if (event < 0.03f) {
        estimate = 80.0f * NextUniform(&random);  // outlier
      } else if (event < 0.06f) {
        estimate = infinity;  // hole
      } else if (event < 0.065f) {
        estimate = 1000.0f;  // beyond the disparity range
      }
      scene.reconstruction[i] = estimate;
    }
  }
  return scene;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: " << (argc > 0 ? argv[0] : "make_example_scene")
              << " OUTPUT_DIRECTORY" << std::endl;
    return 1;
  }
  const std::string directory = argv[1];
  const Scene scene = MakeScene();
  // The ground truth is big-endian and the reconstruction little-endian, so
  // the example shows both byte orders.
  const bool is_written =
      WritePfmImage(JoinOutputPath(directory, "ground_truth.pfm"), kWidth,
                    kHeight, scene.ground_truth, true) &&
      WritePfmImage(JoinOutputPath(directory, "reconstruction.pfm"), kWidth,
                    kHeight, scene.reconstruction, false) &&
      WritePngImage(JoinOutputPath(directory, "mask.png"), kWidth, kHeight,
                    false, scene.mask);
  if (!is_written) {
    std::cerr << "Cannot write the example scene into " << directory
              << std::endl;
    return 1;
  }
  return 0;
}
