#ifndef IO_READY_ROWS_H_
#define IO_READY_ROWS_H_

#include <pthread.h>

#include <cstdint>

// How far a reader on one thread has filled an image that code on other
// threads uses while it arrives: the rows from the top that hold their final
// values. The reader says when the image's memory is in place and then how
// many rows are done; whoever started it says when the read has ended, read
// or not, which wakes every waiter. A waiter sleeps, so that it leaves the
// reader its processor.
struct ReadyRows {
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
  // Guarded by `mutex`.
  bool is_placed = false;
  bool is_ended = false;
  uint32_t rows = 0;
  // The fewest rows that a sleeping waiter needs: the reader wakes the
  // waiters only once it has them, not at every row.
  uint32_t awaited = UINT32_MAX;

  ReadyRows() = default;
  ReadyRows(const ReadyRows&) = delete;
  ReadyRows& operator=(const ReadyRows&) = delete;
  ~ReadyRows();
};

// The reader's side: the image's memory is in place, then the first `rows`
// rows are final.
void MarkRowsPlaced(ReadyRows* ready);
void MarkRowsReady(ReadyRows* ready, uint32_t rows);
// The read has ended, whatever its outcome; no further row comes.
void MarkRowsEnded(ReadyRows* ready);

// Waits until the image's memory is in place, or the read ends without it;
// true when it is in place.
bool WaitUntilPlaced(ReadyRows* ready);
// Waits until the first `rows` rows are final, or the read ends before;
// true when they are final.
bool WaitForRows(ReadyRows* ready, uint32_t rows);

#endif  // IO_READY_ROWS_H_
