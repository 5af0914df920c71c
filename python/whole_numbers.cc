/*
 * Converts a Python argument to a 64-bit integer from 1 to a given limit through __index__, with
 * one shared ValueError text for wrong types and out-of-range values.
 */
#include "python/whole_numbers.h"

#include "batch/batch_run.h"

namespace py = pybind11;

int64_t ToWholeNumber(py::handle value, const std::string& name,
                      int64_t highest) {
  const std::string refusal = WholeNumberRule(name, highest) + ", not " +
                              py::repr(value).cast<std::string>();
  if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr())) {
    throw py::value_error(refusal);
  }
  const py::object index =
      py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  int overflow = 0;
  const long long number = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  // -1 can also be the number itself, so only a pending Python error marks a failure.
  if (number == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (overflow != 0 || number < 1 || number > highest) {
    throw py::value_error(refusal);
  }
  return number;
}
