#ifndef SCENE_RESULT_BLOCK_H_
#define SCENE_RESULT_BLOCK_H_

#include <ostream>

#include "evaluation/metric_options.h"

// Writes disparity-eval's output of a scene: "Non-occluded:", the eleven
// lines "coverage: ..." to "a99: ..." of `non_occluded`, an empty line,
// then the same under "All:" for `all`. Both hold the values of the
// default options (see ResultOf). The numbers are in the stream's own
// format (six significant digits unless the caller changed it), and each
// line is flushed, so that a failed write shows in the stream's state.
void PrintResultBlocks(const MetricValues& non_occluded,
                       const MetricValues& all, std::ostream& out);

#endif  // SCENE_RESULT_BLOCK_H_
