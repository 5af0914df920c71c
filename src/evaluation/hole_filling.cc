#include "evaluation/hole_filling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "evaluation/evaluation_totals.h"

namespace {

// Fills the holes of one row from its covered pixels. Returns false when
// the row has none, and leaves it as it was then.
bool FillRow(float* row, size_t width, float bound) {
  // Where the current run of holes starts, and the value of the covered
  // pixel just before it, when there is one.
  size_t run_start = 0;
  bool has_covered = false;
  float left = 0;
  for (size_t x = 0; x < width; ++x) {
    if (!IsCovered(row[x], bound)) continue;
    const float value = has_covered ? std::min(left, row[x]) : row[x];
    std::fill(row + run_start, row + x, value);
    has_covered = true;
    left = row[x];
    run_start = x + 1;
  }
  if (has_covered) std::fill(row + run_start, row + width, left);
  return has_covered;
}

// Fills a row without covered pixels from the filled rows nearest to it:
// `above` and `below` may be null when there is none on that side, but not
// both.
void FillFromRows(const float* above, const float* below, size_t width,
                  float* row) {
  if (!below) {
    std::copy(above, above + width, row);
  } else if (!above) {
    std::copy(below, below + width, row);
  } else {
    for (size_t x = 0; x < width; ++x) row[x] = std::min(above[x], below[x]);
  }
}

// Fills the rows that FillRow left without values, from the nearest filled
// rows. The rows it reads are never written, so the order does not matter.
void FillEmptyRows(const std::vector<bool>& is_filled, size_t width,
                   float* pixels) {
  const size_t height = is_filled.size();
  // The nearest filled row above and the next one at or below the current
  // row; `next` only moves down, so the walk is one pass over the rows.
  size_t next = 0;
  bool has_above = false;
  size_t above = 0;
  for (size_t y = 0; y < height; ++y) {
    if (is_filled[y]) {
      has_above = true;
      above = y;
      continue;
    }
    next = std::max(next, y);
    while (next < height && !is_filled[next]) ++next;
    const bool has_below = next < height;
    const size_t up = y - above;
    const size_t down = next - y;
    const float* from_above = has_above && (!has_below || up <= down)
                                  ? pixels + above * width
                                  : nullptr;
    const float* from_below = has_below && (!has_above || down <= up)
                                  ? pixels + next * width
                                  : nullptr;
    FillFromRows(from_above, from_below, width, pixels + y * width);
  }
}

}  // namespace

void FillHoles(const FloatImage& reconstruction, FloatImage* filled) {
  if (filled != &reconstruction) *filled = reconstruction;
  const size_t width = static_cast<size_t>(filled->width);
  const size_t height = static_cast<size_t>(filled->height);
  const float bound = static_cast<float>(filled->width);
  std::vector<bool> is_filled(height);
  bool has_filled_row = false;
  for (size_t y = 0; y < height; ++y) {
    is_filled[y] = FillRow(filled->pixels.data() + y * width, width, bound);
    has_filled_row = has_filled_row || is_filled[y];
  }
  if (has_filled_row) FillEmptyRows(is_filled, width, filled->pixels.data());
}
