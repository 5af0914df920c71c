#include "python/interruptible_run.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "evaluation/thread_start.h"
#include "python/gil.h"

namespace py = pybind11;

namespace {

// How long the calling thread waits between looks for a signal: short for
// Ctrl-C, long for the processor.
constexpr std::chrono::milliseconds kSignalLookInterval(50);

// What the workers and the calling thread share. A worker about to start
// a scene puts its ticket in `asking` and waits until the calling thread
// has answered every ticket up to it; the answer is yes for the tickets up
// to `last_yes`.
struct RunState {
  std::mutex mutex;
  std::condition_variable changed;
  bool has_progress = false;
  bool is_done = false;
  bool is_stopped = false;
  std::deque<std::pair<size_t, size_t>> asking;  // ticket, first entry
  size_t next_ticket = 1;
  size_t last_answered = 0;
  size_t last_yes = 0;
};

bool MayStart(RunState* state, size_t entry) {
  std::unique_lock<std::mutex> lock(state->mutex);
  if (state->is_stopped) return false;
  if (!state->has_progress) return true;
  const size_t ticket = state->next_ticket++;
  state->asking.push_back({ticket, entry});
  state->changed.notify_all();
  state->changed.wait(lock, [&] {
    return state->is_stopped || state->last_answered >= ticket;
  });
  return ticket <= state->last_yes;
}

// The run on its thread of its own.
struct Runner {
  const std::vector<BatchScene>* scenes;
  const BatchOptions* options;
  std::vector<SceneOutcome> outcomes;
  bool is_run = false;
  RunState* state;
  PooledHistograms* pooled;

  void operator()() {
    is_run = RunScenes(*scenes, *options, &outcomes, pooled);
    std::lock_guard<std::mutex> lock(state->mutex);
    state->is_done = true;
    state->changed.notify_all();
  }
};

// Starts the runner's thread with every signal blocked that is not a
// fault's, so that they reach the calling thread; its own threads inherit
// the mask.
bool StartRunner(Runner* runner, pthread_t* thread) {
  const sigset_t previous = BlockSignalsButFaults();
  const bool is_started = StartThread(runner, thread);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return is_started;
}

size_t CountScenes(const std::vector<BatchScene>& scenes) {
  size_t count = 0;
  for (size_t i = 0; i < scenes.size(); ++i) {
    if (i == 0 || scenes[i].name != scenes[i - 1].name) ++count;
  }
  return count;
}

}  // namespace

std::vector<SceneOutcome> RunScenesInterruptibly(
    const std::vector<BatchScene>& scenes, BatchOptions options,
    py::handle progress, PooledHistograms* pooled) {
  // A signal that came before the run stops it before its first scene.
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  RunState state;
  state.has_progress = !progress.is_none();
  options.may_start_scene = [&state](size_t entry) {
    return MayStart(&state, entry);
  };
  Runner runner{&scenes, &options, {}, false, &state, pooled};
  pthread_t thread;
  if (!StartRunner(&runner, &thread)) throw std::bad_alloc();
  const size_t total = CountScenes(scenes);
  size_t started = 0;
  std::unique_ptr<py::error_already_set> error;
  for (bool is_done = false; !is_done;) {
    std::deque<std::pair<size_t, size_t>> asking;
    {
      py::gil_scoped_release release;
      PassGilProbe();
      std::unique_lock<std::mutex> lock(state.mutex);
      state.changed.wait_for(lock, kSignalLookInterval, [&] {
        return state.is_done || !state.asking.empty();
      });
      asking.swap(state.asking);
      is_done = state.is_done;
    }
    size_t yes = 0;
    try {
      if (!error && PyErr_CheckSignals() != 0) throw py::error_already_set();
      for (const auto& ticket : asking) {
        if (error) continue;
        progress(++started, total, scenes[ticket.second].name);
        yes = ticket.first;
      }
    } catch (py::error_already_set& raised) {
      if (!error) error = std::make_unique<py::error_already_set>(raised);
    }
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!asking.empty()) state.last_answered = asking.back().first;
    if (yes > 0) state.last_yes = yes;
    if (error) state.is_stopped = true;
    state.changed.notify_all();
  }
  {
    py::gil_scoped_release release;
    pthread_join(thread, nullptr);
  }
  if (error) throw *error;
  // As the batch tool, which ends with this message.
  if (!runner.is_run) throw std::bad_alloc();
  return std::move(runner.outcomes);
}
