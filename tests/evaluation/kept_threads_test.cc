// The helper threads kept between calls: the work is shared and done once,
// the helpers stay (no thread more after many calls), block the signals
// that belong to the threads that were there before, serve one caller at a
// time while another runs on threads of its own, and a child of fork()
// starts helpers of its own rather than wait for its parent's.

#include "evaluation/kept_threads.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Items taken from a shared counter, each counted where it is done; the
// first threads to come wait (up to a few seconds) until `wanted` threads
// have, so that the helpers surely take part.
struct SharedWork {
  size_t wanted = 1;
  std::vector<std::atomic<int>> done = std::vector<std::atomic<int>>(1000);
  std::atomic<size_t> next{0};
  std::mutex mutex;
  std::set<pid_t> threads;
  std::vector<bool> blocks_interrupts;
  pthread_t caller = pthread_self();

  void operator()() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      threads.insert(gettid());
      if (!pthread_equal(pthread_self(), caller)) {
        sigset_t mask;
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        blocks_interrupts.push_back(sigismember(&mask, SIGINT) == 1 &&
                                    sigismember(&mask, SIGTERM) == 1);
      }
    }
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
      std::lock_guard<std::mutex> lock(mutex);
      if (threads.size() >= wanted) break;
    }
    for (size_t k; (k = next.fetch_add(1)) < done.size();) ++done[k];
  }

  bool IsEachItemDoneOnce() const {
    for (const std::atomic<int>& count : done) {
      if (count != 1) return false;
    }
    return true;
  }
};

std::set<pid_t> ThreadsOfThisProcess() {
  std::set<pid_t> threads;
  DIR* const tasks = opendir("/proc/self/task");
  if (!tasks) return threads;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.') threads.insert(std::atoi(entry->d_name));
  }
  closedir(tasks);
  return threads;
}

TEST(KeptThreadsTest, SharesTheWorkOnHelpersThatStay) {
  SharedWork first;
  first.wanted = 4;
  RunOnKeptThreads(4, &first);
  EXPECT_TRUE(first.IsEachItemDoneOnce());
  EXPECT_EQ(first.threads.size(), 4u);
  EXPECT_EQ(first.blocks_interrupts, std::vector<bool>(3, true));
  const std::set<pid_t> threads = ThreadsOfThisProcess();
  for (int call = 0; call < 50; ++call) {
    SharedWork work;
    work.wanted = 1 + call % 4;
    RunOnKeptThreads(1 + call % 4, &work);
    ASSERT_TRUE(work.IsEachItemDoneOnce()) << "call " << call;
  }
  // Threads that were there before, not new ones.
  EXPECT_EQ(ThreadsOfThisProcess(), threads);
  SharedWork last;
  last.wanted = 4;
  RunOnKeptThreads(4, &last);
  EXPECT_TRUE(std::includes(threads.begin(), threads.end(),
                            last.threads.begin(), last.threads.end()));
}

TEST(KeptThreadsTest, ACallerMeetingBusyHelpersRunsOnItsOwn) {
  SharedWork first;
  SharedWork second;
  first.wanted = second.wanted = 3;
  std::thread other([&second] {
    second.caller = pthread_self();
    RunOnKeptThreads(3, &second);
  });
  RunOnKeptThreads(3, &first);
  other.join();
  EXPECT_TRUE(first.IsEachItemDoneOnce());
  EXPECT_TRUE(second.IsEachItemDoneOnce());
  EXPECT_EQ(first.threads.size(), 3u);
  EXPECT_EQ(second.threads.size(), 3u);
}

TEST(KeptThreadsTest, AChildOfForkStartsHelpersOfItsOwn) {
  SharedWork before;
  before.wanted = 3;
  RunOnKeptThreads(3, &before);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    alarm(20);  // a child that waits for its parent's helpers ends here
    SharedWork work;
    work.caller = pthread_self();
    work.wanted = 3;
    RunOnKeptThreads(3, &work);
    _exit(work.IsEachItemDoneOnce() && work.threads.size() == 3 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
