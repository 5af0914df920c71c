#ifndef VISUALIZATION_BAD_PIXEL_IMAGES_H_
#define VISUALIZATION_BAD_PIXEL_IMAGES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "evaluation/evaluation_types.h"
#include "io/image_types.h"

// Paints each label of `labels` into the three bytes of its pixel in `image`:
// kGood white, kBadOccluded grey (128), kBadNonOccluded black, kExcluded blue.
// Any other value leaves its pixel as it was. `image` holds at least three
// bytes per label.
void PaintLabels(const std::vector<PixelLabel>& labels, RgbImage* image);

// Writes the four label maps (width × height each, top row first) as
// "bad_0_5.png", "bad_1_0.png", "bad_2_0.png" and "bad_4_0.png" into
// `directory`, in that order. Every image is attempted; the path of each one
// that cannot be written is appended to `failed_paths`.
void WriteBadPixelImages(int32_t width, int32_t height,
                         const BadPixelMaps& label_maps,
                         const std::string& directory,
                         std::vector<std::string>* failed_paths);

#endif  // VISUALIZATION_BAD_PIXEL_IMAGES_H_
