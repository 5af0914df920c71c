#ifndef PYTHON_WHOLE_NUMBERS_H_
#define PYTHON_WHOLE_NUMBERS_H_

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

// An integer argument from 1 to `highest`: an int, or any object with
// __index__ such as numpy's integers, but not a bool. ValueError with the
// rule and the value ("jobs takes a whole number from 1 to 1024, not 0")
// for anything else, a number of any size included.
int64_t ToWholeNumber(pybind11::handle value, const std::string& name,
                      int64_t highest);

#endif  // PYTHON_WHOLE_NUMBERS_H_
