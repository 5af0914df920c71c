#ifndef VISUALIZATION_THUMBNAIL_H_
#define VISUALIZATION_THUMBNAIL_H_

#include <cstdint>
#include <string>

#include "io/image_types.h"

// The widest thumbnail the report shows.
constexpr int32_t kThumbnailMaxWidth = 640;

// How an image is made small: a colour image by the mean colour of each
// box; a label image by the worst label in each box, since a mean would
// forge colours of other labels (white and black would make the grey of a
// bad occluded pixel).
enum class ThumbnailKind { kMeanColor, kWorstLabel };

// The labels of a label image by their colours, worst first. A colour not
// in the list counts below every listed one.
struct LabelPalette {
  const uint8_t (*colors)[3];
  int count;
};

// The side of the square boxes that shrink an image of `width` to at most
// kThumbnailMaxWidth: 1 (no thumbnail needed) up to 640 wide.
int32_t ThumbnailFactor(int32_t width);

// The thumbnail's size for a factor: the image's sides divided by it,
// rounded up (the boxes at the right and bottom edges may be smaller).
int32_t ThumbnailSide(int32_t side, int32_t factor);

// The file name of an image's thumbnail, beside it: "NAME.png" gives
// "NAME.thumb.png".
std::string ThumbnailFileName(const std::string& file_name);

// Shrinks the RGB `image` of width × height by `factor`: each box of
// factor × factor pixels (fewer at the edges) becomes the mean of its
// pixels, each channel rounded to the nearest integer (halves up).
void ShrinkByMeanColor(const RgbImage& image, int32_t width, int32_t height,
                       int32_t factor, RgbImage* thumbnail);

// Shrinks a label image: each box becomes the colour of its worst label.
void ShrinkByWorstLabel(const RgbImage& image, int32_t width, int32_t height,
                        int32_t factor, const LabelPalette& palette,
                        RgbImage* thumbnail);

#endif  // VISUALIZATION_THUMBNAIL_H_
