#ifndef VISUALIZATION_ERROR_IMAGES_H_
#define VISUALIZATION_ERROR_IMAGES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "evaluation/evaluation_types.h"
#include "io/image_types.h"

// Draws the signed errors as two images of three bytes per error, resizing
// both: `magnitude` brightens with |e| up to about 5, `signed_image` runs
// from dark (e about -5) over middle grey (e = 0) to bright (e about +5).
// Pixels whose mask value is 255 are grey levels, all others show the value
// in red alone; in `signed_image`, mask value 0 is flat grey (128).
// `mask` holds at least one byte per error.
void DrawErrorImages(const SignedErrors& signed_errors, const GrayImage& mask,
                     RgbImage* magnitude, RgbImage* signed_image);

// Draws the signed errors (width × height, top row first) and writes
// "abs_errors.png", then "sgn_errors.png", into `directory`. Both are
// attempted; the path of each one that cannot be written is appended to
// `failed_paths`.
void WriteErrorImages(int32_t width, int32_t height,
                      const SignedErrors& signed_errors, const GrayImage& mask,
                      const std::string& directory,
                      std::vector<std::string>* failed_paths);

#endif  // VISUALIZATION_ERROR_IMAGES_H_
