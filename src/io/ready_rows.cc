/*
 * Passes a reader's progress to waiting threads through one mutex and one condition, which waiters
 * for placement and for rows share; each therefore tests its own state again after waking.
 */
#include "io/ready_rows.h"

#include <algorithm>

namespace {

// Call with the mutex held. Clearing `awaited` makes waiters that are still short enter their need
// again.
void Wake(ReadyRows* ready) {
  ready->awaited = UINT32_MAX;
  pthread_cond_broadcast(&ready->changed);
}

}  // namespace

ReadyRows::~ReadyRows() {
  pthread_cond_destroy(&changed);
  pthread_mutex_destroy(&mutex);
}

void MarkRowsPlaced(ReadyRows* ready) {
  pthread_mutex_lock(&ready->mutex);
  ready->is_placed = true;
  Wake(ready);
  pthread_mutex_unlock(&ready->mutex);
}

void MarkRowsReady(ReadyRows* ready, uint32_t rows) {
  pthread_mutex_lock(&ready->mutex);
  ready->rows = rows;
  if (rows >= ready->awaited) Wake(ready);
  pthread_mutex_unlock(&ready->mutex);
}

void MarkRowsEnded(ReadyRows* ready) {
  pthread_mutex_lock(&ready->mutex);
  ready->is_ended = true;
  Wake(ready);
  pthread_mutex_unlock(&ready->mutex);
}

bool WaitUntilPlaced(ReadyRows* ready) {
  pthread_mutex_lock(&ready->mutex);
  while (!ready->is_placed && !ready->is_ended) {
    pthread_cond_wait(&ready->changed, &ready->mutex);
  }
  const bool is_placed = ready->is_placed;
  pthread_mutex_unlock(&ready->mutex);
  return is_placed;
}

bool WaitForRows(ReadyRows* ready, uint32_t rows) {
  pthread_mutex_lock(&ready->mutex);
  while (ready->rows < rows && !ready->is_ended) {
    // With waiters for 10 and 50 rows this holds 10; at row 10 both wake, and the second sets it
    // to 50.
    ready->awaited = std::min(ready->awaited, rows);
    pthread_cond_wait(&ready->changed, &ready->mutex);
  }
  // The count decides, so rows finished before a failed read still give true.
  const bool is_ready = ready->rows >= rows;
  pthread_mutex_unlock(&ready->mutex);
  return is_ready;
}
