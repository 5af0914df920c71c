#include "visualization/thumbnail.h"

#include <algorithm>
#include <cstring>
#include <vector>

int32_t ThumbnailFactor(int32_t width) {
  return std::max<int32_t>(
      1, (width + kThumbnailMaxWidth - 1) / kThumbnailMaxWidth);
}

int32_t ThumbnailSide(int32_t side, int32_t factor) {
  return (side + factor - 1) / factor;
}

std::string ThumbnailFileName(const std::string& file_name) {
  const size_t dot = file_name.rfind('.');
  if (dot == std::string::npos) return file_name + ".thumb";
  return file_name.substr(0, dot) + ".thumb" + file_name.substr(dot);
}

void ShrinkByMeanColor(const RgbImage& image, int32_t width, int32_t height,
                       int32_t factor, RgbImage* thumbnail) {
  const int32_t small_width = ThumbnailSide(width, factor);
  const int32_t small_height = ThumbnailSide(height, factor);
  thumbnail->assign(3 * static_cast<size_t>(small_width) * small_height, 0);
  // One row of boxes at a time: their sums, then their means. Integer sums
  // are exact for any box that fits an int32 side.
  std::vector<uint64_t> sums(3 * static_cast<size_t>(small_width));
  for (int32_t box_y = 0; box_y < small_height; ++box_y) {
    std::fill(sums.begin(), sums.end(), 0);
    const int32_t top = box_y * factor;
    const int32_t bottom = std::min(height, top + factor);
    for (int32_t y = top; y < bottom; ++y) {
      const uint8_t* row = image.data() + 3 * static_cast<size_t>(y) * width;
      for (int32_t x = 0; x < width; ++x) {
        uint64_t* sum = &sums[3 * static_cast<size_t>(x / factor)];
        sum[0] += row[3 * x];
        sum[1] += row[3 * x + 1];
        sum[2] += row[3 * x + 2];
      }
    }
    uint8_t* out =
        thumbnail->data() + 3 * static_cast<size_t>(box_y) * small_width;
    for (int32_t box_x = 0; box_x < small_width; ++box_x) {
      const int32_t left = box_x * factor;
      const uint64_t count = static_cast<uint64_t>(bottom - top) *
                             (std::min(width, left + factor) - left);
      for (int channel = 0; channel < 3; ++channel) {
        const uint64_t sum = sums[3 * static_cast<size_t>(box_x) + channel];
        out[3 * box_x + channel] =
            static_cast<uint8_t>((2 * sum + count) / (2 * count));
      }
    }
  }
}

namespace {

// The rank of a colour in the palette, 0 for the worst; `count` for one
// that is not in it.
int RankOf(const uint8_t* color, const LabelPalette& palette) {
  for (int i = 0; i < palette.count; ++i) {
    if (std::memcmp(color, palette.colors[i], 3) == 0) return i;
  }
  return palette.count;
}

}  // namespace

void ShrinkByWorstLabel(const RgbImage& image, int32_t width, int32_t height,
                        int32_t factor, const LabelPalette& palette,
                        RgbImage* thumbnail) {
  const int32_t small_width = ThumbnailSide(width, factor);
  const int32_t small_height = ThumbnailSide(height, factor);
  thumbnail->assign(3 * static_cast<size_t>(small_width) * small_height, 0);
  // The worst rank of each box of a row, and the pixel that has it, so an
  // unlisted colour is kept as it is when nothing listed is in its box.
  std::vector<int> ranks(small_width);
  std::vector<const uint8_t*> worst(small_width);
  for (int32_t box_y = 0; box_y < small_height; ++box_y) {
    std::fill(ranks.begin(), ranks.end(), palette.count + 1);
    const int32_t top = box_y * factor;
    const int32_t bottom = std::min(height, top + factor);
    for (int32_t y = top; y < bottom; ++y) {
      const uint8_t* row = image.data() + 3 * static_cast<size_t>(y) * width;
      for (int32_t x = 0; x < width; ++x) {
        const int rank = RankOf(row + 3 * x, palette);
        const int32_t box_x = x / factor;
        if (rank < ranks[box_x]) {
          ranks[box_x] = rank;
          worst[box_x] = row + 3 * x;
        }
      }
    }
    uint8_t* out =
        thumbnail->data() + 3 * static_cast<size_t>(box_y) * small_width;
    for (int32_t box_x = 0; box_x < small_width; ++box_x) {
      std::memcpy(out + 3 * box_x, worst[box_x], 3);
    }
  }
}
