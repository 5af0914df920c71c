// Evaluates maps and a mask decoded from arbitrary bytes and draws every
// image from the results. Checks that each record and per-pixel output is
// complete and in range, and that the percentiles are the entries a full
// ascending sort of the absolute errors gives.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "evaluation/disparity_evaluation.h"
#include "visualization/scene_images.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Takes the next bytes of the input, or zeros once it is used up.
struct ByteSource {
  const uint8_t* data;
  size_t size;
  size_t position = 0;

  uint8_t Byte() { return position < size ? data[position++] : 0; }
  float Float() {
    uint8_t bytes[4] = {Byte(), Byte(), Byte(), Byte()};
    float value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
  }
};

void CheckPercentiles(bool is_non_occluded_only, int32_t width,
                      const std::vector<float>& reconstruction,
                      const std::vector<float>& ground_truth,
                      const std::vector<uint8_t>& mask,
                      const EvaluationResult& result) {
  std::vector<float> errors;
  const float bound = static_cast<float>(width);
  for (size_t i = 0; i < reconstruction.size(); ++i) {
    const float r = reconstruction[i];
    const float g = ground_truth[i];
    if (!std::isfinite(g) || (is_non_occluded_only && mask[i] != 255)) continue;
    if (!std::isfinite(r) || r > bound || r < -bound) continue;
    errors.push_back(std::fabs(r - g));
  }
  if (errors.empty()) {
    Check(std::isinf(result.a50) && std::isinf(result.a99));
    return;
  }
  std::sort(errors.begin(), errors.end());
  const float fractions[] = {0.5f, 0.9f, 0.95f, 0.99f};
  const double fields[] = {result.a50, result.a90, result.a95, result.a99};
  for (int i = 0; i < 4; ++i) {
    const size_t k = static_cast<size_t>(
        std::floor(static_cast<float>(errors.size()) * fractions[i]));
    Check(k < errors.size() && fields[i] == errors[k]);
  }
}

void CheckFractions(const EvaluationResult& result) {
  for (double value : {result.coverage, result.bad_0_5, result.bad_1_0,
                       result.bad_2_0, result.bad_4_0}) {
    Check(value >= 0 && value <= 1);
  }
  Check(result.bad_0_5 >= result.bad_1_0 && result.bad_1_0 >= result.bad_2_0 &&
        result.bad_2_0 >= result.bad_4_0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteSource source{data, size};
  const int32_t width = source.Byte() % 32 + 1;
  const int32_t height = source.Byte() % 32 + 1;
  const size_t count = static_cast<size_t>(width) * height;
  FloatImage reconstruction{width, height, std::vector<float>(count)};
  FloatImage ground_truth{width, height, std::vector<float>(count)};
  GrayImage mask(count);
  for (float& value : reconstruction.pixels) value = source.Float();
  for (float& value : ground_truth.pixels) value = source.Float();
  for (uint8_t& value : mask) value = source.Byte();

  EvaluationResult results[2];
  results[0].avgerr = results[1].a50 = std::nan("");
  BadPixelMaps label_maps;
  SignedErrors signed_errors;
  EvaluateDisparity(reconstruction, ground_truth, mask, &results[0],
                    &results[1], &label_maps, &signed_errors);
  for (const bool is_non_occluded_only : {true, false}) {
    const EvaluationResult& result = results[is_non_occluded_only ? 0 : 1];
    CheckFractions(result);
    CheckPercentiles(is_non_occluded_only, width, reconstruction.pixels,
                     ground_truth.pixels, mask, result);
  }
  Check(signed_errors.size() == count);
  for (const float e : signed_errors) Check(std::isfinite(e));
  for (const std::vector<PixelLabel>& map : label_maps) {
    Check(map.size() == count);
    for (const PixelLabel label : map) Check(label >= 0 && label <= 3);
  }

  SceneMaps maps;
  maps.reconstruction = &reconstruction;
  maps.ground_truth = &ground_truth;
  maps.mask = &mask;
  maps.label_maps = &label_maps;
  maps.signed_errors = &signed_errors;
  SetFiniteRange(&maps);
  RgbImage image;
  for (const SceneImageEntry& entry : kSceneImages) {
    entry.draw(maps, &image);
    Check(image.size() == 3 * count);
  }
  return 0;
}
