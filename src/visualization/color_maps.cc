#include "visualization/color_maps.h"

#include <array>
#include <cmath>

#include "visualization/reconstruction_image.h"

namespace {

// The colours of a map at this many evenly spaced fractions; a disparity
// takes the nearest. 4096 steps are finer than the 256 levels of a byte,
// and the formula is evaluated once per step, not once per pixel.
constexpr int kSteps = 4096;

using ColorTable = std::array<uint8_t, 3 * (kSteps + 1)>;

ColorTable MakeTable(ColorMap map) {
  ColorTable table;
  for (int i = 0; i <= kSteps; ++i) {
    const double fraction = static_cast<double>(i) / kSteps;
    uint8_t* rgb = table.data() + 3 * i;
    if (map == ColorMap::kCubehelix) {
      CubehelixColor(fraction, rgb);
    } else {
      rgb[0] = rgb[1] = rgb[2] =
          static_cast<uint8_t>(std::lround(255 * fraction));
    }
  }
  return table;
}

const ColorTable& TableOf(ColorMap map) {
  static const ColorTable cubehelix = MakeTable(ColorMap::kCubehelix);
  static const ColorTable gray = MakeTable(ColorMap::kGray);
  return map == ColorMap::kCubehelix ? cubehelix : gray;
}

uint8_t ByteOf(double value) {
  const double clamped = value < 0 ? 0 : (value > 1 ? 1 : value);
  return static_cast<uint8_t>(std::lround(255 * clamped));
}

}  // namespace

bool ParseColorMap(const std::string& name, ColorMap* map) {
  for (const ColorMapEntry& entry : kColorMaps) {
    if (name == entry.name) {
      *map = entry.map;
      return true;
    }
  }
  return false;
}

const char* ColorMapName(ColorMap map) {
  for (const ColorMapEntry& entry : kColorMaps) {
    if (entry.map == map) return entry.name;
  }
  return "";
}

void CubehelixColor(double fraction, uint8_t* rgb) {
  const double kStart = 0.5;
  const double kRotations = -1.5;
  const double kHue = 1.0;
  const double kGamma = 1.0;
  const double kPi = 3.14159265358979323846;
  const double angle = 2 * kPi * (kStart / 3 + kRotations * fraction);
  const double lightness = std::pow(fraction, kGamma);
  // How far the colour may leave the gray of its lightness, so that no
  // channel leaves 0 to 1 by much before clamping.
  const double amplitude = kHue * lightness * (1 - lightness) / 2;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  rgb[0] = ByteOf(lightness + amplitude * (-0.14861 * c + 1.78277 * s));
  rgb[1] = ByteOf(lightness + amplitude * (-0.29227 * c - 0.90649 * s));
  rgb[2] = ByteOf(lightness + amplitude * (1.97294 * c));
}

void ColorizeDisparitiesWith(ColorMap map, const float* disparities,
                             size_t count, float lower_end, float upper_end,
                             RgbImage* image) {
  if (map == ColorMap::kClassic) {
    ColorizeDisparities(disparities, count, lower_end, upper_end, image);
    return;
  }
  const ColorTable& table = TableOf(map);
  const float range = upper_end - lower_end;
  image->assign(3 * count, 0);
  uint8_t* out = image->data();
  for (size_t i = 0; i < count; ++i, out += 3) {
    // The comparisons send NaN to white, as the classic map does.
    const float v = (disparities[i] - lower_end) / range;
    if (!(v < 1.0f)) {
      out[0] = out[1] = out[2] = 255;
      continue;
    }
    if (!(v > 0.0f)) continue;
    const int step = static_cast<int>(v * kSteps + 0.5f);
    const uint8_t* rgb = table.data() + 3 * step;
    out[0] = rgb[0];
    out[1] = rgb[1];
    out[2] = rgb[2];
  }
}
