#ifndef APP_TOOL_EXITS_H_
#define APP_TOOL_EXITS_H_

// What both tools share of their ends.

// The one line for a standard output that failed, for the results and for
// the answers to --help and --version alike.
constexpr char kCannotWriteOutput[] =
    "Cannot write the results to standard output.";

// The exit status of both tools when memory runs out.
constexpr int kOutOfMemoryStatus = 3;

// The new-handler of both tools: the files being written (by any thread)
// are dropped, not left half, kOutOfMemoryMessage goes to standard error,
// and the process ends with kOutOfMemoryStatus at once; _exit leaves the
// other threads no time to go on.
[[noreturn]] void ExitOutOfMemory();

#endif  // APP_TOOL_EXITS_H_
