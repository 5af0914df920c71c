#include "evaluation/kept_threads.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "evaluation/thread_start.h"

namespace {

// The most helpers kept; a call that wants more starts its own threads.
constexpr size_t kMaxKept = 64;

struct KeptThreads;

struct Helper {
  KeptThreads* threads = nullptr;
  void operator()() const;
};

// One call at a time uses the helpers (`is_busy`); its round opens
// `open_places` places, which helpers take while the caller works, and
// closes them when the caller's own work returns. The caller then waits
// until `working` is 0.
struct KeptThreads {
  std::mutex mutex;
  std::condition_variable round_opened;
  std::condition_variable helpers_done;
  Helper helper;
  size_t started = 0;
  bool is_busy = false;
  uint64_t round = 0;
  size_t open_places = 0;
  size_t working = 0;
  void (*run)(void*) = nullptr;
  void* work = nullptr;
};

std::atomic<KeptThreads*> kept{nullptr};

// After fork() the child has only the thread that forked, and the record
// may be left locked by a thread that is gone: the child leaves it
// untouched and makes its own.
void ForgetInChild() { kept.store(nullptr); }

KeptThreads* TheKeptThreads() {
  static const bool is_registered =
      pthread_atfork(nullptr, nullptr, ForgetInChild) == 0;
  if (!is_registered) return nullptr;
  KeptThreads* threads = kept.load();
  if (threads) return threads;
  KeptThreads* const fresh = new KeptThreads;
  fresh->helper.threads = fresh;
  if (kept.compare_exchange_strong(threads, fresh)) return fresh;
  delete fresh;
  return threads;
}

void Helper::operator()() const {
  std::unique_lock<std::mutex> lock(threads->mutex);
  uint64_t last_round = 0;
  for (;;) {
    threads->round_opened.wait(lock, [&] {
      return threads->open_places > 0 && threads->round != last_round;
    });
    last_round = threads->round;
    --threads->open_places;
    ++threads->working;
    void (*const run)(void*) = threads->run;
    void* const work = threads->work;
    lock.unlock();
    run(work);
    lock.lock();
    if (--threads->working == 0) threads->helpers_done.notify_one();
  }
}

// Starts helpers until there are `count`, each with every signal that is
// not a fault's blocked; stops at the first that cannot be started.
void StartHelpers(size_t count, KeptThreads* threads) {
  if (threads->started >= count) return;
  const sigset_t previous = BlockSignalsButFaults();
  while (threads->started < count) {
    pthread_t thread;
    if (!StartThread(&threads->helper, &thread)) break;
    pthread_detach(thread);
    ++threads->started;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// Takes the helpers for one call; false when another call has them.
bool TakeHelpers(KeptThreads* threads) {
  std::lock_guard<std::mutex> lock(threads->mutex);
  if (threads->is_busy) return false;
  threads->is_busy = true;
  return true;
}

}  // namespace

namespace kept_threads_internal {

void Run(size_t count, void (*run)(void*), void* work) {
  KeptThreads* const threads =
      count > 1 && count - 1 <= kMaxKept ? TheKeptThreads() : nullptr;
  if (!threads || !TakeHelpers(threads)) {
    auto call = [run, work] { run(work); };
    RunOnThreads(count, &call);
    return;
  }
  const size_t helpers = count - 1;
  {
    std::lock_guard<std::mutex> lock(threads->mutex);
    StartHelpers(helpers, threads);
    threads->run = run;
    threads->work = work;
    ++threads->round;
    threads->open_places = helpers;
  }
  threads->round_opened.notify_all();
  run(work);
  std::unique_lock<std::mutex> lock(threads->mutex);
  threads->open_places = 0;
  threads->helpers_done.wait(lock, [&] { return threads->working == 0; });
  threads->is_busy = false;
}

}  // namespace kept_threads_internal
