#ifndef EVALUATION_THREAD_START_H_
#define EVALUATION_THREAD_START_H_

#include <pthread.h>
#include <signal.h>

#include <cstddef>
#include <vector>

// The one way the project starts its threads. pthread_create says when a
// thread cannot be started, where std::thread would throw; every caller
// then goes on with fewer threads (or says so), and nothing throws.

namespace thread_start_internal {

template <typename Work>
void* Run(void* work) {
  (*static_cast<Work*>(work))();
  return nullptr;
}

}  // namespace thread_start_internal

// Starts a thread that calls `(*work)()`; `work` must outlive it. Returns
// false, with `thread` unset, when no thread can be started.
template <typename Work>
bool StartThread(Work* work, pthread_t* thread) {
  return pthread_create(thread, nullptr, thread_start_internal::Run<Work>,
                        work) == 0;
}

// Starts up to `count` threads that each call `(*work)()`, stopping at the
// first that cannot be started, and appends those started to `threads`.
// True when all `count` were started.
template <typename Work>
bool StartThreads(size_t count, Work* work, std::vector<pthread_t>* threads) {
  for (size_t t = 0; t < count; ++t) {
    pthread_t thread;
    if (!StartThread(work, &thread)) return false;
    threads->push_back(thread);
  }
  return true;
}

// Blocks on the calling thread every signal that is not a fault's, so that
// the threads it starts next inherit that mask and signals keep reaching
// the threads that were there before; returns the mask to put back with
// pthread_sigmask(SIG_SETMASK, &previous, nullptr) once they are started.
inline sigset_t BlockSignalsButFaults() {
  sigset_t blocked;
  sigset_t previous;
  sigfillset(&blocked);
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) {
    sigdelset(&blocked, fault);
  }
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  return previous;
}

// Waits for each of `threads` to end.
inline void JoinThreads(const std::vector<pthread_t>& threads) {
  for (const pthread_t thread : threads) pthread_join(thread, nullptr);
}

// Calls `(*work)()` on up to `count` threads at once, the calling one among
// them, and waits for all. The calls share the work between them (taking
// the next item from a shared counter, say), so a thread that cannot be
// started is no failure: the others do its share.
template <typename Work>
void RunOnThreads(size_t count, Work* work) {
  std::vector<pthread_t> helpers;
  if (count > 1) StartThreads(count - 1, work, &helpers);
  (*work)();
  JoinThreads(helpers);
}

#endif  // EVALUATION_THREAD_START_H_
