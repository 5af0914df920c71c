/*
 * Declares the functions that fill the Python module, one per group of features, each taking the
 * module it adds to.
 */
#ifndef PYTHON_BINDINGS_H_
#define PYTHON_BINDINGS_H_

#include <pybind11/pybind11.h>

// Each part of the module adds its functions and classes to it.
void BindResults(pybind11::module_& module);
void BindEvaluate(pybind11::module_& module);
void BindEvaluateBatch(pybind11::module_& module);
void BindFiles(pybind11::module_& module);
void BindImages(pybind11::module_& module);
void BindBenchmark(pybind11::module_& module);
void BindStreamedBenchmark(pybind11::module_& module);
void BindMetricKeys(pybind11::module_& module);
void BindGilProbe(pybind11::module_& module);
void BindTables(pybind11::module_& module);
void BindDataFrames(pybind11::module_& module);
// Adds the BenchmarkResult type, which ToBenchmarkResult looks up by name, so it must have run
// before a benchmark returns.
void BindDocumentResults(pybind11::module_& module);

#endif  // PYTHON_BINDINGS_H_
