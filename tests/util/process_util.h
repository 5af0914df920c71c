#ifndef UTIL_PROCESS_UTIL_H_
#define UTIL_PROCESS_UTIL_H_

#include <sys/resource.h>

#include <string>
#include <vector>

// What one run of a program gave.
struct RunResult {
  int exit_status = -1;  // -1 when it did not exit normally
  int signal = 0;        // the signal that ended it, or 0
  std::string standard_output;
  std::string standard_error;
  long peak_memory_kib = 0;  // maximum resident set size
};

// Runs `program`, found on PATH when it has no slash, with `arguments`
// (argument 0 is `program` itself), its
// standard output and error captured. A non-zero `address_space_limit`
// bounds the child's address space in bytes.
RunResult RunProgram(const std::string& program,
                     const std::vector<std::string>& arguments,
                     rlim_t address_space_limit = 0);

// Runs the disparity-eval binary under test; behind the command in the
// environment variable DISPARITY_EVAL_WRAPPER when it is set (valgrind, for
// instance).
RunResult RunTool(const std::vector<std::string>& arguments);

// Runs the disparity-eval-batch binary under test, behind the same wrapper.
RunResult RunBatchTool(const std::vector<std::string>& arguments);

// Tells whether RunTool runs the binary behind a wrapper, which changes its
// memory use.
bool IsToolWrapped();

#endif  // UTIL_PROCESS_UTIL_H_
