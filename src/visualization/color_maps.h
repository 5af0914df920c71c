#ifndef VISUALIZATION_COLOR_MAPS_H_
#define VISUALIZATION_COLOR_MAPS_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/image_types.h"

// The colour maps the batch tool's report may draw its disparities with.
// kClassic is the one disparity-eval draws (ColorizeDisparities); the
// others are for readers who need a map that is perceptually ordered or
// that prints in gray.
enum class ColorMap { kClassic, kCubehelix, kGray };

// The maps by their names on the command line, in the order of the enum.
struct ColorMapEntry {
  ColorMap map;
  const char* name;
};
constexpr ColorMapEntry kColorMaps[] = {{ColorMap::kClassic, "classic"},
                                        {ColorMap::kCubehelix, "cubehelix"},
                                        {ColorMap::kGray, "gray"}};

// The map named `name`; false when no map has that name.
bool ParseColorMap(const std::string& name, ColorMap* map);

// The name of `map`: "classic", "cubehelix" or "gray".
const char* ColorMapName(ColorMap map);

// The colour of `fraction` (0 to 1) on Green's cubehelix (2011), computed
// from its formula with start 0.5, rotations -1.5, hue 1 and gamma 1: from
// black to white, its brightness rising all along. Three bytes into `rgb`.
void CubehelixColor(double fraction, uint8_t* rgb);

// Colours every disparity by its place between `lower_end` and
// `upper_end` with `map`, three bytes per disparity into `image`, which is
// resized. Every map follows the rule of ColorizeDisparities: NaN and
// values at or above the upper end are white, values at or below the
// lower end black; kClassic gives its bytes exactly.
void ColorizeDisparitiesWith(ColorMap map, const float* disparities,
                             size_t count, float lower_end, float upper_end,
                             RgbImage* image);

#endif  // VISUALIZATION_COLOR_MAPS_H_
