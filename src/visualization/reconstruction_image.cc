#include "visualization/reconstruction_image.h"

#include <cstddef>

namespace {

void ColorizeOne(float x, float lower_end, float range,
                 const ColorMapBins& bins, uint8_t* rgb) {
  // Every comparison is written so that NaN takes its documented branch.
  const float v = (x - lower_end) / range;
  const float c = v < 1.0f ? v : 1.0f;
  const float d = c > 0.0f ? c : 0.0f;
  int k = 0;
  while (k < kColorMapBinCount && !(bins.bounds[k + 1] > d)) ++k;
  if (k == kColorMapBinCount) {
    rgb[0] = rgb[1] = rgb[2] = 255;
    return;
  }
  const float t = (d - bins.bounds[k]) * bins.scales[k];
  const float w = 1.0f - t;
  // The next colour's weight comes from w, not t, as the colour map is defined.
  const float u = 1.0f - w;
  for (int channel = 0; channel < 3; ++channel) {
    const float s =
        w * kControlColors[k][channel] + u * kControlColors[k + 1][channel];
    // Scaled by 255 and truncated, without a rounding term.
    rgb[channel] = static_cast<uint8_t>(static_cast<int>(s * 255.0f));
  }
}

}  // namespace

ColorMapBins ComputeColorMapBins() {
  ColorMapBins bins;
  bins.bounds[0] = 0.0f;
  for (int k = 0; k < kColorMapBinCount; ++k) {
    const float weight = static_cast<float>(kBinWeights[k]);
    bins.bounds[k + 1] = bins.bounds[k] + weight / 1000.0f;
    bins.scales[k] = 1000.0f / weight;
  }
  return bins;
}

void ColorizeDisparities(const float* disparities, size_t count,
                         float lower_end, float upper_end, RgbImage* image) {
  const ColorMapBins bins = ComputeColorMapBins();
  const float range = upper_end - lower_end;
  image->assign(3 * count, 0);
  for (size_t i = 0; i < count; ++i) {
    ColorizeOne(disparities[i], lower_end, range, bins, image->data() + 3 * i);
  }
}
