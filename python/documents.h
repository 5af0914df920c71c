#ifndef PYTHON_DOCUMENTS_H_
#define PYTHON_DOCUMENTS_H_

#include <pybind11/pybind11.h>

#include <nlohmann/json.hpp>

// The results of evaluate_benchmark() (or Benchmark.result()) as the
// document they were converted from: dicts with string keys, lists and
// tuples, strings, booleans, numbers and None. ValueError for anything
// else.
nlohmann::json ToDocument(pybind11::handle value);

#endif  // PYTHON_DOCUMENTS_H_
