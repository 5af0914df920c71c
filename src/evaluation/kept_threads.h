#ifndef EVALUATION_KEPT_THREADS_H_
#define EVALUATION_KEPT_THREADS_H_

#include <cstddef>

// Helper threads that stay between calls, for callers that run short work
// on threads many times in a row (a validation loop's batches and maps):
// starting and ending threads on every call costs about as much as a small
// batch's work on eight of them, and a new thread's first touches of its
// stack fault pages in the middle of everyone's work.
//
// The helpers wait, blocked, between calls. They block every signal that
// is not a fault's, so that signals keep reaching the threads that were
// there before. A child of fork() has none of them, and starts its own.

namespace kept_threads_internal {

void Run(size_t count, void (*run)(void*), void* work);

template <typename Work>
void Call(void* work) {
  (*static_cast<Work*>(work))();
}

}  // namespace kept_threads_internal

// Calls `(*work)()` on up to `count` threads at once, the calling one among
// them, and waits for all, as RunOnThreads does; the calls share the work
// between them, so a helper that is late, missing or busy with another
// caller's work is no failure: the threads there do its share. Helpers
// that join after the caller's own call has returned do not call it.
template <typename Work>
void RunOnKeptThreads(size_t count, Work* work) {
  kept_threads_internal::Run(count, kept_threads_internal::Call<Work>, work);
}

#endif  // EVALUATION_KEPT_THREADS_H_
