/*
 * Runs programs as child processes and collects their output, exit status and ending signal.
 * StartProcess forks a child that ExecChild sets up and replaces; FinishProcess then empties its
 * pipes and reaps it, so each successful start needs one finish. Between the two, RunUntil and
 * RunUntilFifoIsOpened wait for a moment in the child's run and send a signal. The test process
 * can also be given a file size limit of its own for a while.
 */
#include "util/process_control.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "util/file_util.h"

namespace {

// Sets up the child's standard streams and limits, then replaces it by the
// program; only returns (with 127 to exit with) when that fails. `output`
// and `error` are the writing ends of pipes; `output` is -1 when standard
// output goes to the setup's file.
int ExecChild(const std::vector<std::string>& command,
              const ProcessSetup& setup, int output, int error) {
  // Both files are opened before the change of directory, so relative paths count from the test's
  // own directory.
  const int input = open(setup.standard_input.c_str(), O_RDONLY);
  // Opened without O_CREAT: the output file must already exist.
  if (output < 0) output = open(setup.standard_output.c_str(), O_WRONLY);
  // The copies made by dup2 lack the close-on-exec flag, so streams 0 to 2 stay open in the
  // program while the pipe ends themselves close.
  if (input < 0 || output < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 ||
      dup2(error, 2) < 0) {
    return 127;
  }
  if (!setup.working_directory.empty() &&
      chdir(setup.working_directory.c_str()) != 0) {
    return 127;
  }
  for (const std::string& variable : setup.environment) {
    const size_t equals = variable.find('=');
    // Splits at the first '=', so "A=b=c" sets A to "b=c".
    if (setenv(variable.substr(0, equals).c_str(),
               variable.substr(equals + 1).c_str(), 1) != 0) {
      return 127;
    }
  }
  // An ignored signal stays ignored across exec. Setting it either way keeps the child from
  // inheriting the test process's choice.
  signal(SIGPIPE, setup.ignores_sigpipe ? SIG_IGN : SIG_DFL);
  if (setup.file_size_limit != RLIM_INFINITY) {
    // With the signal ignored, a write beyond the limit fails with EFBIG instead of killing the
    // program.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {setup.file_size_limit, setup.file_size_limit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 127;
  }
  // A pending alarm outlives exec, so SIGALRM ends a program that hangs, unless it handles the
  // signal.
  if (setup.alarm_seconds != 0) alarm(setup.alarm_seconds);
  if (setup.stack_limit != RLIM_INFINITY) {
    const rlimit limit = {setup.stack_limit, setup.stack_limit};
    if (setrlimit(RLIMIT_STACK, &limit) != 0) return 127;
  }
  // execvp wants pointers to writable characters and a null pointer at the end, hence the copy.
  std::vector<std::string> strings = command;
  std::vector<char*> argv;
  for (std::string& argument : strings) argv.push_back(&argument[0]);
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  return 127;
}

// Reads both pipes until both are closed, so that neither fills up.
void ReadPipes(int output, int error, std::string* output_text,
               std::string* error_text) {
  // poll skips entries with a negative descriptor. That covers an output that was never piped as
  // well as an end closed below.
  pollfd ends[2] = {{output, POLLIN, 0}, {error, POLLIN, 0}};
  std::string* texts[2] = {output_text, error_text};
  while (ends[0].fd >= 0 || ends[1].fd >= 0) {
    if (poll(ends, 2, -1) < 0) return;
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, not only POLLIN: a hang-up without data makes read return 0,
      // which closes the end. Otherwise poll would keep returning at once.
      if (ends[i].fd < 0 || ends[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t count = read(ends[i].fd, buffer, sizeof(buffer));
      if (count > 0) {
        texts[i]->append(buffer, static_cast<size_t>(count));
      } else {
        close(ends[i].fd);
        ends[i].fd = -1;
      }
    }
  }
}

}  // namespace

bool StartProcess(const std::string& program,
                  const std::vector<std::string>& arguments,
                  const ProcessSetup& setup, StartedProcess* process) {
  std::vector<std::string> command = {program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  // A closed pipe takes precedence over an output file. Without a pipe, output[1] stays -1, which
  // tells ExecChild to open the file.
  const bool is_output_piped =
      setup.standard_output.empty() || setup.has_closed_output_pipe;
  // Close-on-exec keeps these ends out of the programs run; a stray copy of a writing end would
  // hold back the end of file that ReadPipes waits for.
  int output[2] = {-1, -1};
  int error[2] = {-1, -1};
  if ((is_output_piped && pipe2(output, O_CLOEXEC) != 0) ||
      pipe2(error, O_CLOEXEC) != 0) {
    return false;
  }
  // The reading end of a closed pipe closes before the child can write.
  if (setup.has_closed_output_pipe) {
    close(output[0]);
    output[0] = -1;
  }
  process->pid = fork();
  // _exit skips the exit handlers and stream buffers the child copied from the test process, which
  // would otherwise run or be written twice.
  if (process->pid == 0) _exit(ExecChild(command, setup, output[1], error[1]));
  // While the parent held a writing end, ReadPipes would never see the end of file.
  if (output[1] >= 0) close(output[1]);
  close(error[1]);
  process->output = output[0];
  process->error = error[0];
  return process->pid > 0;
}

RunResult FinishProcess(StartedProcess* process) {
  RunResult result;
  // Reading comes before waiting: a child blocked on a full pipe would never end. ReadPipes closes
  // the descriptors, so they are marked as gone.
  ReadPipes(process->output, process->error, &result.standard_output,
            &result.standard_error);
  process->output = -1;
  process->error = -1;
  int status = 0;
  if (process->pid <= 0 || waitpid(process->pid, &status, 0) != process->pid) {
    return result;
  }
  // An exit with 3 gives status 3 and signal 0; death by SIGTERM gives status -1 and signal
  // SIGTERM.
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result;
}

RunResult RunProcess(const std::string& program,
                     const std::vector<std::string>& arguments,
                     const ProcessSetup& setup) {
  StartedProcess process;
  if (!StartProcess(program, arguments, setup, &process)) return RunResult();
  return FinishProcess(&process);
}

std::vector<std::string> WrappedCommand(
    const std::string& binary, const std::vector<std::string>& arguments) {
  std::vector<std::string> command;
  const char* wrapper = std::getenv("DISPARITY_EVAL_WRAPPER");
  // Splits at white space without regard to quotes: "wrap -q" puts `wrap` and `-q` before the
  // binary. When the variable is unset or empty, the binary comes first, so command[0] exists
  // either way.
  std::istringstream words(wrapper ? wrapper : "");
  for (std::string word; words >> word;) command.push_back(word);
  command.push_back(binary);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

RunResult RunSingleToolWith(const std::vector<std::string>& arguments,
                            const ProcessSetup& setup) {
  const std::vector<std::string> command =
      WrappedCommand(DISPARITY_EVAL_BINARY, arguments);
  return RunProcess(command[0], {command.begin() + 1, command.end()}, setup);
}

RunResult RunBatchToolWith(const std::vector<std::string>& arguments,
                           const ProcessSetup& setup) {
  const std::vector<std::string> command =
      WrappedCommand(DISPARITY_EVAL_BATCH_BINARY, arguments);
  return RunProcess(command[0], {command.begin() + 1, command.end()}, setup);
}

RunResult RunUntilFifoIsOpened(const std::vector<std::string>& command,
                               const std::string& fifo, int signal_number) {
  StartedProcess process;
  if (!StartProcess(command[0], {command.begin() + 1, command.end()},
                    ProcessSetup(), &process)) {
    return RunResult();
  }
  // The writing end stays open until the child has ended. A child reading the fifo therefore waits
  // for data rather than seeing its end before the signal comes.
  const int writer = OpenFifoOnceRead(fifo, process.pid);
  if (writer >= 0) kill(process.pid, signal_number);
  RunResult result = FinishProcess(&process);
  if (writer < 0) {
    // The child never opened the fifo, so its real status is replaced by -1 and 0, which can't
    // pass for an exit or a signal.
    result.exit_status = -1;
    result.signal = 0;
  }
  if (writer >= 0) close(writer);
  return result;
}

RunResult RunUntil(const std::vector<std::string>& command,
                   const std::function<bool()>& is_reached, int signal_number) {
  StartedProcess process;
  if (!StartProcess(command[0], {command.begin() + 1, command.end()},
                    ProcessSetup(), &process)) {
    return RunResult();
  }
  bool is_signalled = false;
  for (;;) {
    // Checked before the child's end, so a condition that the child fulfils just before ending
    // still counts.
    if (is_reached()) {
      is_signalled = kill(process.pid, signal_number) == 0;
      break;
    }
    // WNOWAIT leaves an ended process to FinishProcess.
    siginfo_t info = {};
    // With WNOHANG, si_pid stays 0 while the child runs; a nonzero value means it ended before the
    // condition held.
    if (waitid(P_PID, process.pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != 0) {
      break;
    }
    usleep(1000);
  }
  RunResult result = FinishProcess(&process);
  if (!is_signalled) {
    result.exit_status = -1;
    result.signal = 0;
  }
  return result;
}

// Writing to /dev/full fails with ENOSPC. The last field is true just for the case in which
// SIGPIPE keeps its default action and kills the writer.
std::vector<FailingOutput> FailingOutputs() {
  ProcessSetup full;
  full.standard_output = "/dev/full";
  ProcessSetup closed_pipe;
  closed_pipe.has_closed_output_pipe = true;
  ProcessSetup closed_pipe_ignored = closed_pipe;
  closed_pipe_ignored.ignores_sigpipe = true;
  return {{"a full disk", full, false},
          {"a closed pipe, SIGPIPE ignored", closed_pipe_ignored, false},
          {"a closed pipe", closed_pipe, true}};
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  getrlimit(RLIMIT_FSIZE, &old_limit_);
  old_handler_ = signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit changes. Keeping the hard one lets the destructor raise the limit again
  // without privileges.
  const rlimit limit = {bytes, old_limit_.rlim_max};
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  // The limit goes back first; in the other order, a write in between could raise SIGXFSZ under
  // the old handler.
  setrlimit(RLIMIT_FSIZE, &old_limit_);
  signal(SIGXFSZ, old_handler_);
}

std::vector<std::string> HiddenFiles(const std::string& directory) {
  std::vector<std::string> hidden;
  for (const std::string& name : ListDirectory(directory)) {
    // The outputs' lock files stay: they are no temporaries.
    const bool is_lock =
        name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0;
    // ".out.tmp" is listed and ".out.lock" is not; a bare ".lock" is listed, as something must
    // precede the suffix.
    if (name[0] == '.' && !is_lock) hidden.push_back(name);
  }
  return hidden;
}

int OpenFifoOnceRead(const std::string& path, pid_t pid) {
  for (;;) {
    // Without a reader, a non-blocking open for writing fails with ENXIO.
    const int descriptor = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    // Success means that a reader has the fifo open. The caller owns the descriptor and closes it.
    if (descriptor >= 0) return descriptor;
    if (errno != ENXIO) return -1;
    // WNOWAIT leaves an ended process to FinishProcess.
    siginfo_t info = {};
    // Stops the wait when the process ends without opening the fifo; otherwise the loop would
    // never finish.
    if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != 0) {
      return -1;
    }
    usleep(1000);
  }
}
