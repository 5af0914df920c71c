#include "python/gil.h"

#include <condition_variable>
#include <mutex>

#include "python/bindings.h"

namespace py = pybind11;

namespace {

struct GilProbe {
  std::mutex mutex;
  std::condition_variable changed;
  int armed = 0;    // callers still to be held
  int waiting = 0;  // callers held now
  bool is_open = false;
};

GilProbe& Probe() {
  static GilProbe* probe = new GilProbe;
  return *probe;
}

// Holds the next `count` callers of PassGilProbe.
void Arm(int count) {
  GilProbe& probe = Probe();
  std::lock_guard<std::mutex> lock(probe.mutex);
  probe.armed = count;
  probe.waiting = 0;
  probe.is_open = false;
}

// Waits, GIL released, until all armed callers are held. Were one of them
// holding the GIL, this thread could not take it back: the test deadlocks.
void AwaitHeld() {
  py::gil_scoped_release release;
  GilProbe& probe = Probe();
  std::unique_lock<std::mutex> lock(probe.mutex);
  probe.changed.wait(lock, [&] { return probe.armed == 0; });
}

void Open() {
  GilProbe& probe = Probe();
  std::lock_guard<std::mutex> lock(probe.mutex);
  probe.is_open = true;
  probe.changed.notify_all();
}

}  // namespace

void PassGilProbe() {
  GilProbe& probe = Probe();
  std::unique_lock<std::mutex> lock(probe.mutex);
  if (probe.armed == 0) return;
  --probe.armed;
  ++probe.waiting;
  probe.changed.notify_all();
  probe.changed.wait(lock, [&] { return probe.is_open; });
  --probe.waiting;
}

void BindGilProbe(py::module_& module) {
  module.def("_arm_gil_probe", &Arm, py::arg("count"),
             "Test hook: the next `count` calls that release the GIL wait, "
             "with the GIL released, until _open_gil_probe().");
  module.def("_await_gil_probe", &AwaitHeld,
             "Test hook: returns once every armed call waits in the probe.");
  module.def("_open_gil_probe", &Open,
             "Test hook: lets the calls waiting in the probe go on.");
}
