#ifndef PYTHON_JSON_OBJECTS_H_
#define PYTHON_JSON_OBJECTS_H_

#include <pybind11/pybind11.h>

#include <nlohmann/json.hpp>

// The Python objects of a JSON document, as json.load gives those of its
// file: dicts, lists, str, int, float, bool and None. A number the file
// writes as null because it is infinite (see RunJsonDocument) is
// float('inf') here; a null of the document is None. Text that is not
// valid UTF-8 is decoded with U+FFFD in place of the stray bytes, as the
// file writes it.
pybind11::object ToPythonObject(const nlohmann::json& value);

#endif  // PYTHON_JSON_OBJECTS_H_
