// Runs a program and reports how it ended, its peak memory and its wall
// time. The tests run the tools through it: a child forked from the test
// process would count the test's own pages as its memory until it execs.
// The benchmark script runs the tools through it too, so both measure
// alike.
//
// Usage: measure_run REPORT_FILE PROGRAM [ARGUMENT...]
// The program inherits the standard streams. REPORT_FILE receives
// "EXIT_STATUS SIGNAL PEAK_KIB SECONDS"; EXIT_STATUS is -1 when the program
// did not exit normally, SIGNAL 0 when no signal ended it. measure_run
// itself exits with 0 once the report is written, 125 on a wrong command
// line and 126 when it cannot run or report.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "Usage: measure_run REPORT_FILE PROGRAM [ARGUMENT...]\n");
    return 125;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return 126;
  if (child == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage usage = {};
  if (wait4(child, &status, 0, &usage) != child) return 126;
  const std::chrono::duration<double> elapsed =
      std::chrono::steady_clock::now() - start;
  std::FILE* report = std::fopen(argv[1], "w");
  if (!report) return 126;
  std::fprintf(report, "%d %d %ld %.3f\n",
               WIFEXITED(status) ? WEXITSTATUS(status) : -1,
               WIFSIGNALED(status) ? WTERMSIG(status) : 0, usage.ru_maxrss,
               elapsed.count());
  return std::fclose(report) == 0 ? 0 : 126;
}
