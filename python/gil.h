#ifndef PYTHON_GIL_H_
#define PYTHON_GIL_H_

#include <pybind11/pybind11.h>

#include <utility>

// Lets a test see, without any timing, that a function runs with the GIL
// released: while the probe is armed, the next callers wait inside it, GIL
// released, until the test opens it (see python/tests/test_threads.py).
void PassGilProbe();

// Runs `work` with the GIL released, so that other Python threads run on;
// `work` must not touch any Python object. Exceptions pass through, and the
// GIL is held again when they reach the caller.
template <typename Work>
auto WithoutGil(Work&& work) {
  pybind11::gil_scoped_release release;
  PassGilProbe();
  return std::forward<Work>(work)();
}

#endif  // PYTHON_GIL_H_
