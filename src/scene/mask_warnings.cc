/*
 * Sorts a mask into one of the three MaskMarks and turns that mark into the text of a warning.
 * Both warnings go through WarningText and differ only in their opening words, so the path and the
 * hint are added the same way for each.
 */
#include "scene/mask_warnings.h"

#include <cstring>

namespace {

constexpr char kZeroAndOneHint[] =
    " (it holds only the values 0 and 1; 255 marks a pixel)";

std::string WarningText(MaskMarks marks, const std::string& what,
                        const std::string& path) {
  if (marks == MaskMarks::kSomePixel) return "";
  std::string text = what;
  if (!path.empty()) text += ": " + path;
  if (marks == MaskMarks::kZeroAndOne) text += kZeroAndOneHint;
  return text;
}

}  // namespace

MaskMarks FindMaskMarks(const uint8_t* pixels, size_t count) {
  // An empty mask (of a map without pixels) may have no memory at all,
  // which memchr must not be given.
  if (count == 0) return MaskMarks::kNoPixel;
  if (std::memchr(pixels, 255, count) != nullptr) return MaskMarks::kSomePixel;
  bool has_one = false;
  for (size_t i = 0; i < count; ++i) {
    // No pixel is 255 here, so a value from 2 to 254 settles the answer: 0, 1, 7 gives kNoPixel,
    // while 0, 1, 1 gives kZeroAndOne. A mask of zeros alone ends as kNoPixel.
    if (pixels[i] > 1) return MaskMarks::kNoPixel;
    has_one = has_one || pixels[i] == 1;
  }
  return has_one ? MaskMarks::kZeroAndOne : MaskMarks::kNoPixel;
}

MaskMarks FindMaskMarks(const GrayImage& mask) {
  return FindMaskMarks(mask.data(), mask.size());
}

std::string MaskWarning(MaskMarks marks, const std::string& path) {
  return WarningText(marks, "the mask marks no pixel non-occluded (255)", path);
}

std::string RegionMaskWarning(MaskMarks marks, const std::string& name,
                              const std::string& path) {
  return WarningText(marks, "the region " + name + " mask marks no pixel (255)",
                     path);
}
