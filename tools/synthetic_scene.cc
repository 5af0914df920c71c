#include "tools/synthetic_scene.h"

#include <limits>

#include "io/output_path.h"
#include "io/pfm_writer.h"
#include "io/png_writer.h"

namespace {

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

// The geometry of a scene of a given width, in pixels; 200 pixels wide is
// the unit.
struct Geometry {
  int32_t width;
  int32_t height;
  float scale;
  int32_t disc_x;
  int32_t disc_y;
  int32_t disc_radius;
};

Geometry MakeGeometry(int32_t width, int32_t height) {
  Geometry geometry;
  geometry.width = width;
  geometry.height = height;
  geometry.scale = static_cast<float>(width) / 200.0f;
  geometry.disc_x = width * 5 / 8;
  geometry.disc_y = height * 12 / 25;
  geometry.disc_radius = width * 19 / 100;
  return geometry;
}

float BackgroundDisparity(const Geometry& g, int32_t x, int32_t y) {
  return 18.0f * g.scale + 0.06f * static_cast<float>(x) +
         0.03f * static_cast<float>(y);
}

float DiscDisparity(const Geometry& g, int32_t x, int32_t y) {
  return 52.0f * g.scale + 0.08f * static_cast<float>(x) -
         0.05f * static_cast<float>(y);
}

bool IsInDisc(const Geometry& g, int32_t x, int32_t y) {
  const int64_t dx = x - g.disc_x;
  const int64_t dy = y - g.disc_y;
  return dx * dx + dy * dy <= int64_t{g.disc_radius} * g.disc_radius;
}

// The leftmost disc pixel of row y, or -1 when the row misses the disc.
int32_t DiscLeftEdge(const Geometry& g, int32_t y) {
  for (int32_t x = g.disc_x - g.disc_radius; x <= g.disc_x; ++x) {
    if (x >= 0 && IsInDisc(g, x, y)) return x;
  }
  return -1;
}

// The background just left of the disc is hidden from the right view: a
// pixel is occluded when the disc begins within the disparity step to its
// right on the same row.
bool IsOccluded(const Geometry& g, int32_t x, int32_t y, int32_t left_edge) {
  if (left_edge < 0 || x >= left_edge) return false;
  const int32_t step = static_cast<int32_t>(DiscDisparity(g, x, y) -
                                            BackgroundDisparity(g, x, y));
  return left_edge - x <= step;
}

}  // namespace

SyntheticScene MakeSyntheticScene(int32_t width, int32_t height,
                                  uint64_t seed) {
  const float infinity = std::numeric_limits<float>::infinity();
  const Geometry g = MakeGeometry(width, height);
  Random random{seed};
  SyntheticScene scene;
  scene.ground_truth.width = scene.reconstruction.width = width;
  scene.ground_truth.height = scene.reconstruction.height = height;
  const size_t pixel_count = static_cast<size_t>(width) * height;
  scene.ground_truth.pixels.resize(pixel_count);
  scene.reconstruction.pixels.resize(pixel_count);
  scene.mask.resize(pixel_count);
  // A patch in the top right corner has no ground truth.
  const int32_t patch_x = width * 17 / 20;
  const int32_t patch_y = height / 6;
  for (int32_t y = 0; y < height; ++y) {
    const int32_t left_edge = DiscLeftEdge(g, y);
    for (int32_t x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      const float truth = IsInDisc(g, x, y) ? DiscDisparity(g, x, y)
                                            : BackgroundDisparity(g, x, y);
      const bool has_truth =
          !(x >= patch_x && y < patch_y) && NextUniform(&random) >= 0.02f;
      scene.ground_truth.pixels[i] = has_truth ? truth : infinity;
      const bool is_occluded = IsOccluded(g, x, y, left_edge);
      scene.mask[i] = !has_truth ? 0 : is_occluded ? 128 : 255;

      float estimate = truth + 0.35f * NextNoise(&random);
      // In the hidden band a matcher tends to take the disc's disparity.
      if (is_occluded && NextUniform(&random) < 0.6f) {
        estimate = DiscDisparity(g, x, y) + 0.5f * NextNoise(&random);
      }
      const float event = NextUniform(&random);
      if (event < 0.03f) {
        estimate = 80.0f * g.scale * NextUniform(&random);  // outlier
      } else if (event < 0.06f) {
        estimate = infinity;  // hole
      } else if (event < 0.065f) {
        estimate = 5.0f * static_cast<float>(width);  // beyond the range
      }
      scene.reconstruction.pixels[i] = estimate;
    }
  }
  return scene;
}

FloatImage MakeSmoothReconstruction(const SyntheticScene& scene,
                                    uint64_t seed) {
  const float infinity = std::numeric_limits<float>::infinity();
  const int32_t width = scene.ground_truth.width;
  const Geometry g = MakeGeometry(width, scene.ground_truth.height);
  Random random{seed};
  FloatImage reconstruction = scene.reconstruction;
  for (int32_t y = 0; y < g.height; ++y) {
    const int32_t left_edge = DiscLeftEdge(g, y);
    for (int32_t x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      const float truth = scene.ground_truth.pixels[i];
      const float noise = 0.15f * NextNoise(&random);
      const float event = NextUniform(&random);
      if (!(truth < infinity)) continue;
      float estimate = truth + noise;
      // Windows that straddle the disc's left edge take its disparity.
      const int32_t smear = static_cast<int32_t>(3.0f * g.scale);
      if (left_edge >= 0 && x < left_edge && left_edge - x <= smear) {
        estimate = DiscDisparity(g, x, y) + noise;
      }
      if (scene.mask[i] == 128 && event < 0.7f) {
        estimate = infinity;  // rejected by the left-right check
      } else if (event > 0.99f) {
        estimate = 80.0f * g.scale * NextUniform(&random);  // outlier
      }
      reconstruction.pixels[i] = estimate;
    }
  }
  return reconstruction;
}

bool WriteSyntheticScene(const SyntheticScene& scene,
                         const std::string& directory) {
  return WritePfmImage(JoinOutputPath(directory, "ground_truth.pfm"),
                       scene.ground_truth, true) &&
         WritePfmImage(JoinOutputPath(directory, "reconstruction.pfm"),
                       scene.reconstruction, false) &&
         WritePngImage(JoinOutputPath(directory, "mask.png"),
                       scene.ground_truth.width, scene.ground_truth.height,
                       scene.mask);
}
