#ifndef VISUALIZATION_ERROR_IMAGES_H_
#define VISUALIZATION_ERROR_IMAGES_H_

#include "evaluation/evaluation_types.h"
#include "io/image_types.h"

// The error at which both error images reach their ends: the absolute one
// its full brightness, the signed one black (-span) and white (+span).
constexpr float kErrorSpan = 5.0f;

// Draws the magnitude of the signed errors, three bytes per error, into
// `image`, which is resized: black for no error, brightening with |e| up to
// about kErrorSpan. Pixels whose mask value is 255 are grey levels, all
// others show the value in red alone. `mask` holds at least one byte per
// error.
void DrawAbsoluteErrorImage(const SignedErrors& signed_errors,
                            const GrayImage& mask, RgbImage* image);

// Draws the signed errors, three bytes per error, into `image`, which is
// resized: from dark (e about -kErrorSpan) over middle grey (e = 0) to bright
// (e about +kErrorSpan). Pixels whose mask value is 255 are grey levels,
// mask value 0 is flat grey (128), all others show the value in red alone.
// `mask` holds at least one byte per error.
void DrawSignedErrorImage(const SignedErrors& signed_errors,
                          const GrayImage& mask, RgbImage* image);

#endif  // VISUALIZATION_ERROR_IMAGES_H_
