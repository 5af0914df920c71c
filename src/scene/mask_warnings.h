#ifndef SCENE_MASK_WARNINGS_H_
#define SCENE_MASK_WARNINGS_H_

#include <string>

#include "io/image_types.h"

// The warnings about a scene's masks that are evaluated all the same: a
// mask or region mask in which no pixel is 255 leaves its blocks without
// pixels. A common export of a boolean mask holds 0 and 1, which the
// warning then points out.

// What a mask holds, as far as the warnings go.
enum class MaskMarks {
  kSomePixel,   // at least one pixel is 255
  kNoPixel,     // no pixel is 255
  kZeroAndOne,  // no pixel is 255; every one is 0 or 1, and some are 1
};

// Reads `mask` once to find a 255, and only when there is none a second
// time for the values 0 and 1.
MaskMarks FindMaskMarks(const GrayImage& mask);
MaskMarks FindMaskMarks(const uint8_t* pixels, size_t count);

// The warning for the non-occluded mask, or "" for kSomePixel: "the mask
// marks no pixel non-occluded (255)", then ": " and `path` when it is not
// empty, then for kZeroAndOne the hint " (it holds only the values 0 and 1;
// 255 marks a pixel)". The batch tool starts its line with "Warning: ";
// the Python module warns with the text as it is.
std::string MaskWarning(MaskMarks marks, const std::string& path);

// The same for the mask of region `name`: "the region NAME mask marks no
// pixel (255)".
std::string RegionMaskWarning(MaskMarks marks, const std::string& name,
                              const std::string& path);

#endif  // SCENE_MASK_WARNINGS_H_
