// Runs a program and reports how it ended and its peak memory. A child
// forked from the test process would count the test's own pages as its
// memory until it execs, so the tests start this small program instead and
// let it fork the one to measure.
//
// Usage: peak_memory_probe REPORT_FILE PROGRAM [ARGUMENT...]
// REPORT_FILE receives "EXIT_STATUS SIGNAL PEAK_KIB"; EXIT_STATUS is -1 when
// the program did not exit normally, SIGNAL 0 when no signal ended it.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) return 125;
  const pid_t child = fork();
  if (child < 0) return 126;
  if (child == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage usage = {};
  if (wait4(child, &status, 0, &usage) != child) return 126;
  std::FILE* report = std::fopen(argv[1], "w");
  if (!report) return 126;
  std::fprintf(report, "%d %d %ld\n",
               WIFEXITED(status) ? WEXITSTATUS(status) : -1,
               WIFSIGNALED(status) ? WTERMSIG(status) : 0, usage.ru_maxrss);
  return std::fclose(report) == 0 ? 0 : 126;
}
