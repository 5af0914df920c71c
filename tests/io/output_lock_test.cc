/*
 * Checks that LockOutput claims an output through a hidden lock file beside it, and which answer
 * it gives when it cannot. OutputLockPath names the lock file, and the test then opens that file
 * itself to see whether the lock is really held.
 */
#include "io/output_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "util/file_util.h"

namespace {

TEST(LockOutputTest, TheLockFileBesideTheOutputIsHeldOnce) {
  ScratchDirectory scratch;
  ASSERT_EQ(0, mkdir(scratch.File("report").c_str(), 0700));
  const struct {
    const char* name;
    std::string path;
    std::string lock;
  } kCases[] = {
      {"a file", scratch.File("results.json"),
       scratch.File(".results.json.lock")},
      {"a folder with its slash", scratch.File("report/"),
       scratch.File(".report.lock")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.lock, OutputLockPath(c.path));
    ASSERT_EQ(OutputLock::kTaken, LockOutput(c.path));
    EXPECT_EQ("", ReadFile(c.lock));
    // Another open of the lock file, as another run has it, finds it held.
    const int other = open(c.lock.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    // flock locks belong to the open file, not to the process, so this second open conflicts even
    // here. LOCK_NB makes it fail at once instead of hanging the test.
    EXPECT_NE(0, flock(other, LOCK_EX | LOCK_NB));
    close(other);
    EXPECT_EQ(OutputLock::kBusy, LockOutput(c.path));
  }
}

TEST(LockOutputTest, RefusesALockFileThatIsNoRegularFile) {
  ScratchDirectory scratch;
  ASSERT_TRUE(WriteFile(scratch.File("target"), "mine"));
  ASSERT_EQ(0, symlink(scratch.File("target").c_str(),
                       scratch.File(".a.json.lock").c_str()));
  ASSERT_EQ(0, mkfifo(scratch.File(".b.json.lock").c_str(), 0600));
  EXPECT_EQ(OutputLock::kFailed, LockOutput(scratch.File("a.json")));
  EXPECT_EQ(OutputLock::kFailed, LockOutput(scratch.File("b.json")));
  // The text is unchanged, so the refusal did not write through the link.
  EXPECT_EQ("mine", ReadFile(scratch.File("target")));
  EXPECT_EQ(OutputLock::kNoFolder, LockOutput(scratch.File("none/c.json")));
}

}  // namespace
