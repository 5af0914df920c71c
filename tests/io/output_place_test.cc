/*
 * Checks how FindOutputPlace sorts a path by where a write would land once links are followed: an
 * ordinary place, something that is no regular file, or a system folder such as /dev, /proc or
 * /sys. The first test builds files, a FIFO and links in a scratch directory and runs a table of
 * paths over them. The second covers a tmpfs mounted below /dev, which counts as ordinary.
 */
#include "io/output_place.h"

#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include "util/file_util.h"

namespace {

TEST(FindOutputPlaceTest, FollowsEveryLinkToWhereTheOutputWouldGo) {
  ScratchDirectory scratch;
  ASSERT_EQ(0, mkdir(scratch.File("d").c_str(), 0700));
  ASSERT_TRUE(WriteFile(scratch.File("d/old.json"), "{}"));
  ASSERT_EQ(0, mkfifo(scratch.File("fifo").c_str(), 0600));
  ASSERT_EQ(0, symlink("/dev/stdout", scratch.File("out").c_str()));
  // A relative target is resolved from the link's own folder, so out2 leads to out and from there
  // to /dev/stdout.
  ASSERT_EQ(0, symlink("out", scratch.File("out2").c_str()));
  ASSERT_EQ(0, symlink("/dev/null", scratch.File("null").c_str()));
  ASSERT_EQ(0, symlink("/proc/self/fd", scratch.File("fds").c_str()));
  // The target must stay absent: this link and the case of a new file both need a name that a
  // write would create, so that the folder d decides.
  ASSERT_EQ(0, symlink("d/new.json", scratch.File("dangling").c_str()));
  ASSERT_EQ(0, symlink("d", scratch.File("dl").c_str()));
  const OutputKind kFile = OutputKind::kFile;
  const OutputKind kFolder = OutputKind::kFolder;
  // The kind matters as well as the path: the folder d is kNotRegular where a file should go, but
  // kOrdinary where a folder should.
  const struct {
    const char* name;
    std::string path;
    OutputKind kind;
    OutputPlace place;
  } kCases[] = {
      {"a new file", scratch.File("d/new.json"), kFile, OutputPlace::kOrdinary},
      {"an old file", scratch.File("d/old.json"), kFile,
       OutputPlace::kOrdinary},
      {"a file in folders not made yet", scratch.File("a/b/c.json"), kFile,
       OutputPlace::kOrdinary},
      {"a dangling link into a folder", scratch.File("dangling"), kFile,
       OutputPlace::kOrdinary},
      {"through a linked folder", scratch.File("dl/old.json"), kFile,
       OutputPlace::kOrdinary},
      {"a folder where a file goes", scratch.File("d"), kFile,
       OutputPlace::kNotRegular},
      {"a FIFO", scratch.File("fifo"), kFile, OutputPlace::kNotRegular},
      {"/dev/stdout", "/dev/stdout", kFile, OutputPlace::kSystemFolder},
      {"a link to /dev/stdout", scratch.File("out"), kFile,
       OutputPlace::kSystemFolder},
      {"a link to that link", scratch.File("out2"), kFile,
       OutputPlace::kSystemFolder},
      {"a link to /dev/null", scratch.File("null"), kFile,
       OutputPlace::kSystemFolder},
      {"a new name in /dev", "/dev/results.json", kFile,
       OutputPlace::kSystemFolder},
      {"a descriptor's name", "/proc/self/fd/1", kFile,
       OutputPlace::kSystemFolder},
      {"through a linked folder into /proc", scratch.File("fds/1"), kFile,
       OutputPlace::kSystemFolder},
      {"below /sys", "/sys/kernel/new/r.csv", kFile,
       OutputPlace::kSystemFolder},
      {"a folder of the scratch", scratch.File("d"), kFolder,
       OutputPlace::kOrdinary},
      {"a new folder", scratch.File("d/report"), kFolder,
       OutputPlace::kOrdinary},
      {"/dev itself", "/dev", kFolder, OutputPlace::kSystemFolder},
      {"/proc itself", "/proc/", kFolder, OutputPlace::kSystemFolder},
      {"a new folder in /sys", "/sys/report", kFolder,
       OutputPlace::kSystemFolder},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.place, FindOutputPlace(c.path, c.kind));
  }
}

TEST(FindOutputPlaceTest, AMountOfItsOwnBelowDevIsOrdinaryWhenItIsATmpfs) {
  // /dev/shm, where a machine keeps files in memory, is a tmpfs of its own.
  struct statfs system;
  struct stat shm;
  struct stat dev;
  // The type alone is not enough, as /dev may be a tmpfs too. Equal device numbers mean that
  // /dev/shm is a plain folder of /dev and no mount of its own.
  if (statfs("/dev/shm", &system) != 0 || system.f_type != TMPFS_MAGIC ||
      stat("/dev/shm", &shm) != 0 || stat("/dev", &dev) != 0 ||
      shm.st_dev == dev.st_dev) {
    GTEST_SKIP() << "no tmpfs of its own at /dev/shm";
  }
  EXPECT_EQ(OutputPlace::kOrdinary,
            FindOutputPlace("/dev/shm/no-such-file.json", OutputKind::kFile));
}

}  // namespace
