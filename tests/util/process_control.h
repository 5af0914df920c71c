#ifndef UTIL_PROCESS_CONTROL_H_
#define UTIL_PROCESS_CONTROL_H_

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "util/process_util.h"

// What a started program gets besides its arguments, for the runs that
// RunProgram does not offer: another standard input or output, a closed
// pipe, an ignored SIGPIPE, lower limits.
struct ProcessSetup {
  std::string standard_input = "/dev/null";
  // A file for standard output (/dev/full, say); captured when empty.
  std::string standard_output;
  // Standard output is a pipe whose reading end is closed before the start.
  bool has_closed_output_pipe = false;
  bool ignores_sigpipe = false;
  // Writes past this size fail with EFBIG: SIGXFSZ is ignored.
  rlim_t file_size_limit = RLIM_INFINITY;
  // The stack limit, from which new threads take their stack size.
  rlim_t stack_limit = RLIM_INFINITY;
  // The working directory; the test's own when empty.
  std::string working_directory;
  // Variables set in the program's environment, each "NAME=VALUE".
  std::vector<std::string> environment;
  // When not 0, SIGALRM ends the program after this many seconds: a guard
  // that turns a hang into a failed test, never a measure of time.
  unsigned alarm_seconds = 0;
};

// A program started by StartProcess. Its captured output arrives through
// pipes, which no file size limit binds.
struct StartedProcess {
  pid_t pid = -1;
  int output = -1;  // the reading end of standard output, if captured
  int error = -1;   // the reading end of standard error
};

// Starts `program` (found on PATH when it has no slash) with `arguments`.
// Does not wait.
bool StartProcess(const std::string& program,
                  const std::vector<std::string>& arguments,
                  const ProcessSetup& setup, StartedProcess* process);

// Reads the program's output until it closes it, waits for the program and
// tells how it ended (peak_memory_kib stays 0).
RunResult FinishProcess(StartedProcess* process);

// StartProcess and FinishProcess in one.
RunResult RunProcess(const std::string& program,
                     const std::vector<std::string>& arguments,
                     const ProcessSetup& setup);

// The program and arguments that run `binary` behind the command in
// DISPARITY_EVAL_WRAPPER, as RunTool does.
std::vector<std::string> WrappedCommand(
    const std::string& binary, const std::vector<std::string>& arguments);

// Runs the disparity-eval or disparity-eval-batch binary with `setup`.
RunResult RunSingleToolWith(const std::vector<std::string>& arguments,
                            const ProcessSetup& setup);
RunResult RunBatchToolWith(const std::vector<std::string>& arguments,
                           const ProcessSetup& setup);

// Runs `command` (the program, then its arguments) until it has opened
// the FIFO `fifo` for reading, then sends it `signal_number` and tells how
// it ended. The signal comes at that known point, not after some time.
// exit_status is -1 and signal 0 when the program ended before.
RunResult RunUntilFifoIsOpened(const std::vector<std::string>& command,
                               const std::string& fifo, int signal_number);

// Runs `command` until `is_reached()` holds, asked about every millisecond
// while the program runs, then sends it `signal_number` and tells how it
// ended; exit_status is -1 and signal 0 when the program ended before.
RunResult RunUntil(const std::vector<std::string>& command,
                   const std::function<bool()>& is_reached, int signal_number);

// A way for standard output to fail: a full disk, a closed pipe with
// SIGPIPE ignored (the write fails with EPIPE), and a closed pipe with
// SIGPIPE at its default action, which ends the program by that signal.
struct FailingOutput {
  const char* name;
  ProcessSetup setup;
  bool is_ended_by_sigpipe;
};

std::vector<FailingOutput> FailingOutputs();

// Lowers this process's file size limit while it lives, with SIGXFSZ
// ignored, so that a write past `bytes` fails as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_limit_;
  void (*old_handler_)(int);
};

// The names in `directory` that start with a dot: temporary files left.
// The lock files of outputs (".NAME.lock"), which stay, are left out.
std::vector<std::string> HiddenFiles(const std::string& directory);

// Opens the FIFO `path` for writing once the process `pid` has opened it
// for reading, without blocking on a process that never does. Returns -1
// when the process ends first.
int OpenFifoOnceRead(const std::string& path, pid_t pid);

#endif  // UTIL_PROCESS_CONTROL_H_
