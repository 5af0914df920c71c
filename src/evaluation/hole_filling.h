#ifndef EVALUATION_HOLE_FILLING_H_
#define EVALUATION_HOLE_FILLING_H_

#include "io/image_types.h"

// Fills the holes of a reconstruction before it is scored, so that a method
// is compared at full coverage. The rule is this project's own, a
// background fill: a hole is most often a region seen by one camera only,
// which lies behind its neighbours, and the farther surface is the one with
// the smaller disparity.
//
// A pixel is covered when its value is finite and within -width to +width,
// width being the map's own, as the evaluation counts coverage; every other
// pixel is a hole, also a finite value beyond the bound. Covered pixels keep
// their values. Then, row by row:
//  - a run of holes between two covered pixels of the row takes the smaller
//    of their two values;
//  - a run at either end of the row takes the value of the covered pixel
//    next to it;
//  - a row without a covered pixel takes, column by column, the filled
//    values of the nearest row that has one; between two such rows at the
//    same distance, above and below, each column takes the smaller value.
// A map without any covered pixel stays as it is, holes and all.
//
// `filled` is resized to the size of `reconstruction` and given its width
// and height; it may be `reconstruction` itself, which is then filled in
// place.
void FillHoles(const FloatImage& reconstruction, FloatImage* filled);

#endif  // EVALUATION_HOLE_FILLING_H_
