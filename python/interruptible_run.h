#ifndef PYTHON_INTERRUPTIBLE_RUN_H_
#define PYTHON_INTERRUPTIBLE_RUN_H_

#include <pybind11/pybind11.h>

#include <vector>

#include "batch/batch_run.h"
#include "batch/scene_list.h"

// Runs the scenes as RunScenes does, on threads of their own, while the
// calling thread, which holds the GIL only for moments, stays free for
// Python: it looks for signals every few hundredths of a second and, when
// `progress` is not None, calls progress(started, total, scene) before
// each scene starts (`started` counting it, `total` the scenes, not their
// methods), the scene starting only once the call has returned. When a
// signal handler or `progress` raises (Ctrl-C's KeyboardInterrupt, say),
// no scene starts any more; the scenes under way finish, then the
// exception propagates, and the interpreter goes on as after any
// exception. MemoryError when a thread cannot be started. The worker
// threads block the signals, which go to the calling thread, so no read of
// theirs is cut short by one.
// With `pooled` not null, the run adds its errors to it (see RunScenes).
std::vector<SceneOutcome> RunScenesInterruptibly(
    const std::vector<BatchScene>& scenes, BatchOptions options,
    pybind11::handle progress, PooledHistograms* pooled = nullptr);

#endif  // PYTHON_INTERRUPTIBLE_RUN_H_
