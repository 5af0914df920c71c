/*
 * Runs a program in a child process and collects how it ended, what it printed and its peak
 * memory. RunTool and RunBatchTool put the words of DISPARITY_EVAL_WRAPPER, if any, before their
 * binary and hand the command to RunProgram. There the child execs measure_run, which leaves exit
 * status, signal and peak memory in a report file, while the output goes to two more files in the
 * same scratch directory. The parent reads the three files once waitpid has returned.
 */
#include "util/process_util.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "util/file_util.h"

namespace {

std::vector<std::string> ToolWrapper() {
  std::vector<std::string> words;
  const char* wrapper = std::getenv("DISPARITY_EVAL_WRAPPER");
  // Splits at whitespace only, so quotes do not group words; an unset or blank variable gives no
  // words.
  std::istringstream text(wrapper ? wrapper : "");
  for (std::string word; text >> word;) words.push_back(word);
  return words;
}

RunResult RunWrapped(const std::string& binary,
                     const std::vector<std::string>& arguments) {
  std::vector<std::string> words = ToolWrapper();
  if (words.empty()) return RunProgram(binary, arguments);
  const std::string program = words.front();
  words.erase(words.begin());
  words.push_back(binary);
  words.insert(words.end(), arguments.begin(), arguments.end());
  return RunProgram(program, words);
}

}  // namespace

RunResult RunProgram(const std::string& program,
                     const std::vector<std::string>& arguments,
                     rlim_t address_space_limit) {
  ScratchDirectory capture;
  const std::string out_path = capture.File("stdout");
  const std::string err_path = capture.File("stderr");
  const std::string report_path = capture.File("report");
  // A child forked from the test process would count the test's own pages
  // as its memory until it execs, so measure_run, a small program, forks
  // the one to measure.
  std::vector<std::string> argv_strings = {MEASURE_RUN_BINARY, report_path,
                                           program};
  argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers reach into argv_strings, which must not change or go away before execv.
  for (std::string& argument : argv_strings) argv.push_back(&argument[0]);
  argv.push_back(nullptr);

  RunResult result;
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    // Set after the fork, so the test process keeps its own limit; measure_run and the program it
    // forks both inherit this one.
    if (address_space_limit != 0) {
      const rlimit limit = {address_space_limit, address_space_limit};
      setrlimit(RLIMIT_AS, &limit);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return result;
  std::istringstream report(ReadFile(report_path));
  if (!(report >> result.exit_status >> result.signal >>
        result.peak_memory_kib)) {
    // A report cut short may already have stored an exit status of 0, which would pass for
    // success.
    result.exit_status = -1;
  }
  result.standard_output = ReadFile(out_path);
  result.standard_error = ReadFile(err_path);
  return result;
}

bool IsToolWrapped() { return !ToolWrapper().empty(); }

RunResult RunTool(const std::vector<std::string>& arguments) {
  return RunWrapped(DISPARITY_EVAL_BINARY, arguments);
}

RunResult RunBatchTool(const std::vector<std::string>& arguments) {
  return RunWrapped(DISPARITY_EVAL_BATCH_BINARY, arguments);
}
