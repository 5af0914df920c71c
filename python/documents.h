#ifndef PYTHON_DOCUMENTS_H_
#define PYTHON_DOCUMENTS_H_

#include <pybind11/pybind11.h>

#include <nlohmann/json.hpp>

// The results of evaluate_benchmark() (or Benchmark.result()) as the
// document they were converted from: dicts with string keys, lists and
// tuples, strings, booleans, numbers and None. ValueError for anything
// else.
nlohmann::json ToDocument(pybind11::handle value);

// The document of a run as the module returns it: a BenchmarkResult, the
// dict ToPythonObject gives, whose repr() is the table of its means.
pybind11::object ToBenchmarkResult(const nlohmann::json& document);

#endif  // PYTHON_DOCUMENTS_H_
