/*
 * Exercises replacing a file in one step: the new bytes go to a hidden temporary in the file's
 * folder, which takes the final name at the commit. Some tests do it all through WriteWholeFile;
 * others hold a WholeFile between its opening and CommitWholeFile or AbandonWholeFile, to look at
 * the folder or change it meanwhile. Each test has its own scratch folder, and many compare its
 * listing with the exact names expected, so that a leftover shows. The signal tests fork a child
 * that holds a temporary open and use a FIFO to learn when it is ready.
 */
#include "io/whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "io/temporary_files.h"
#include "util/file_util.h"
#include "util/process_control.h"

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat status;
  // lstat does not follow a link in the last part of the path, so a link reports its own type here
  // and the tests can tell it from its target.
  EXPECT_EQ(0, lstat(path.c_str(), &status)) << path;
  return status.st_mode;
}

TEST(WriteWholeFileTest, WritesANewFileAndReplacesAnOldOne) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("result.json");
  ASSERT_TRUE(WriteWholeFile(path, "first"));
  EXPECT_EQ("first", ReadFile(path));
  // The second text is shorter on purpose: writing over the old bytes without truncating would
  // leave "2irst".
  ASSERT_TRUE(WriteWholeFile(path, "2"));
  EXPECT_EQ("2", ReadFile(path));
  EXPECT_EQ(std::vector<std::string>{"result.json"},
            ListDirectory(scratch.path()));
}

TEST(WriteWholeFileTest, KeepsThePermissionsOfTheFileItReplaces) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("private.csv");
  ASSERT_TRUE(WriteFile(path, "old"));
  // chmod sets the bits exactly, whatever the umask, so the expected 0640 does not depend on who
  // runs the test.
  ASSERT_EQ(0, chmod(path.c_str(), 0640));
  ASSERT_TRUE(WriteWholeFile(path, "new"));
  EXPECT_EQ(0640u, ModeOf(path) & 0777);
}

TEST(WriteWholeFileTest, ReplacesALinkAndNotItsTarget) {
  ScratchDirectory scratch;
  const std::string target = scratch.File("target");
  const std::string path = scratch.File("link.png");
  ASSERT_TRUE(WriteFile(target, "keep"));
  ASSERT_EQ(0, symlink(target.c_str(), path.c_str()));
  ASSERT_TRUE(WriteWholeFile(path, "new"));
  // Writing through the link would have changed the target to "new"; the link itself must give way
  // to a regular file.
  EXPECT_EQ("keep", ReadFile(target));
  EXPECT_TRUE(S_ISREG(ModeOf(path)));
  EXPECT_EQ("new", ReadFile(path));
}

TEST(WriteWholeFileTest, RefusesWhatAFileMustNotReplace) {
  ScratchDirectory scratch;
  const std::string directory = scratch.File("directory");
  ASSERT_EQ(0, mkdir(directory.c_str(), 0700));
  const std::string fifo = scratch.File("fifo");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  // Unlike the link to a regular file in the test above, which is replaced, a link that leads to a
  // device must be refused and left in place.
  const std::string device_link = scratch.File("stdout");
  ASSERT_EQ(0, symlink("/dev/null", device_link.c_str()));
  struct Case {
    const char* name;
    std::string path;
  };
  const Case kCases[] = {
      {"a directory", directory},
      {"a FIFO", fifo},
      {"a link to a device", device_link},
      {"a folder that does not exist", scratch.File("missing/file")},
      {"no file name", scratch.File("directory/")},
      {"a dot", scratch.File(".")},
  };
  // Taken after the setup and before the first attempt, so each refusal is held against the same
  // listing.
  const std::vector<std::string> before = ListDirectory(scratch.path());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(WriteWholeFile(c.path, "bytes"));
    EXPECT_EQ(before, ListDirectory(scratch.path()));
  }
  EXPECT_TRUE(S_ISLNK(ModeOf(device_link)));
  // The case "directory/" could leave a file inside that folder, where the listing of the scratch
  // folder would not show it.
  EXPECT_TRUE(ListDirectory(directory).empty());
}

TEST(WriteWholeFileTest, FullDiskKeepsTheOldFile) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("report.json");
  ASSERT_TRUE(WriteFile(path, "old and good"));
  {
    // The limit stands in for the full disk: 1000 bytes cannot fit under 100. The inner block ends
    // its scope before the folder is checked.
    const FileSizeLimit limit(100);
    EXPECT_FALSE(WriteWholeFile(path, std::string(1000, 'x')));
  }
  EXPECT_EQ("old and good", ReadFile(path));
  EXPECT_EQ(std::vector<std::string>{"report.json"},
            ListDirectory(scratch.path()));
}

TEST(OpenWholeFileBelowTest, FollowsTheRootAndNoLinkBelowIt) {
  struct Case {
    const char* name;
    const char* root;  // in the scratch folder, which holds real/s/m/,
                       // a link to real, and real/l, a link to real/s
    const char* below;
    bool is_opened;
  };
  const Case kCases[] = {
      {"folders below a real root", "real", "/s/m/image.png", true},
      {"a root that is a link", "link", "/s/image.png", true},
      {"a root given with its slash", "real/", "s/image.png", true},
      {"a link just above the file", "real", "/l/image.png", false},
      {"a link between two folders", "real", "/l/m/image.png", false},
      {"a path beside the root, not below it", "rea", "l/s/image.png", false},
      {"no file name", "real", "/s/", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, since a committed image.png would otherwise appear in the
    // listings that later refusals check.
    ScratchDirectory scratch;
    ASSERT_EQ(0, mkdir(scratch.File("real").c_str(), 0700));
    ASSERT_EQ(0, mkdir(scratch.File("real/s").c_str(), 0700));
    ASSERT_EQ(0, mkdir(scratch.File("real/s/m").c_str(), 0700));
    // A relative link target is resolved from the link's own folder, so "s" in real/l means
    // real/s.
    ASSERT_EQ(0, symlink("real", scratch.File("link").c_str()));
    ASSERT_EQ(0, symlink("s", scratch.File("real/l").c_str()));
    const std::string root = scratch.File(c.root);
    WholeFile whole;
    // The two parts are joined without adding a slash. "rea" and "l/s/image.png" thus give the
    // existing folder real/s, with the root as a prefix of the text but not as a parent folder,
    // and must still be refused.
    ASSERT_EQ(c.is_opened, OpenWholeFileBelow(root, root + c.below, &whole));
    // Both links below the root lead into real/s or real/s/m, so a link that was followed would
    // leave its file in one of these two.
    if (!c.is_opened) {
      EXPECT_EQ(std::vector<std::string>{"m"},
                ListDirectory(scratch.File("real/s")));
      EXPECT_TRUE(ListDirectory(scratch.File("real/s/m")).empty());
      continue;
    }
    ASSERT_TRUE(CommitWholeFile(&whole));
    EXPECT_TRUE(FileExists(root + c.below));
  }
}

TEST(OpenWholeFileBelowTest, AFolderSwappedForALinkMeanwhileFailsTheWrite) {
  // Between the opening and the commit, the folder of the file is moved
  // away and a link to another folder takes its name: the file goes
  // neither through the link nor, as a success, into the moved folder.
  ScratchDirectory scratch;
  const std::string root = scratch.File("root");
  const std::string outside = scratch.File("outside");
  ASSERT_EQ(0, mkdir(root.c_str(), 0700));
  ASSERT_EQ(0, mkdir((root + "/s").c_str(), 0700));
  ASSERT_EQ(0, mkdir(outside.c_str(), 0700));
  WholeFile whole;
  ASSERT_TRUE(OpenWholeFileBelow(root, root + "/s/image.png", &whole));
  ASSERT_EQ(3u, std::fwrite("new", 1, 3, whole.file));
  // The rename has to come first, as symlink fails while the name s is still taken.
  ASSERT_EQ(0, rename((root + "/s").c_str(), (root + "/moved").c_str()));
  ASSERT_EQ(0, symlink(outside.c_str(), (root + "/s").c_str()));
  EXPECT_FALSE(CommitWholeFile(&whole));
  EXPECT_TRUE(ListDirectory(outside).empty());
  EXPECT_TRUE(ListDirectory(root + "/moved").empty());
}

TEST(OpenWholeFileTest, FollowsALinkedFolder) {
  ScratchDirectory scratch;
  const std::string real = scratch.File("real");
  const std::string link = scratch.File("link");
  ASSERT_EQ(0, mkdir(real.c_str(), 0700));
  ASSERT_EQ(0, symlink(real.c_str(), link.c_str()));
  WholeFile whole;
  // OpenWholeFile takes a link in the folder part, which OpenWholeFileBelow refuses below its
  // root.
  ASSERT_TRUE(OpenWholeFile(link + "/image.png", &whole));
  ASSERT_TRUE(CommitWholeFile(&whole));
  EXPECT_EQ(std::vector<std::string>{"image.png"}, ListDirectory(real));
}

TEST(OpenWholeFileTest, NothingTakesTheNameBeforeTheCommit) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("image.png");
  ASSERT_TRUE(WriteFile(path, "old"));
  WholeFile whole;
  ASSERT_TRUE(OpenWholeFile(path, &whole));
  ASSERT_EQ(3u, std::fwrite("new", 1, 3, whole.file));
  // Without the flush the three bytes could still sit in the stream's buffer, and the old content
  // would prove nothing.
  ASSERT_EQ(0, std::fflush(whole.file));
  EXPECT_EQ("old", ReadFile(path));
  EXPECT_EQ(1u, HiddenFiles(scratch.path()).size());
  AbandonWholeFile(&whole);
  EXPECT_EQ("old", ReadFile(path));
  EXPECT_EQ(std::vector<std::string>{"image.png"},
            ListDirectory(scratch.path()));
}

TEST(RemoveTemporaryFilesTest, RemovesEveryTemporaryStillOpen) {
  ScratchDirectory scratch;
  WholeFile first;
  WholeFile second;
  ASSERT_TRUE(OpenWholeFile(scratch.File("a"), &first));
  ASSERT_TRUE(OpenWholeFile(scratch.File("b"), &second));
  EXPECT_EQ(2u, HiddenFiles(scratch.path()).size());
  // The call gets no argument, so it has to find both temporaries by itself. Abandoning them
  // afterwards meets files that are already gone.
  RemoveTemporaryFiles();
  EXPECT_TRUE(ListDirectory(scratch.path()).empty());
  AbandonWholeFile(&first);
  AbandonWholeFile(&second);
}

// A child process that holds a temporary file of `path` and then waits
// for a line on `fifo`; it leaves nothing when it gets one.
pid_t StartWriterWaitingOnFifo(const std::string& path, const std::string& fifo,
                               bool ignores_the_signal, int signal_number) {
  const pid_t child = fork();
  // The parent returns here with the child's id, or with -1 when the fork failed, which the
  // callers assert against. Everything below runs in the child.
  if (child != 0) return child;
  // The signal must be ignored before the handlers are set up, so that the setup meets a signal
  // that is already ignored.
  if (ignores_the_signal) signal(signal_number, SIG_IGN);
  RemoveTemporaryFilesOnSignals();
  WholeFile whole;
  // _exit skips the exit handlers and stream buffers copied from the test process. The codes 2 and
  // 3 tell a failed opening from a failed wait.
  if (!OpenWholeFile(path, &whole)) _exit(2);
  std::fputs("half of it", whole.file);
  std::fflush(whole.file);
  // Opening a FIFO for reading blocks until a writer opens it, so child and parent meet here, with
  // the temporary already flushed.
  const int input = open(fifo.c_str(), O_RDONLY);
  char byte;
  if (input < 0 || read(input, &byte, 1) != 1) _exit(3);
  AbandonWholeFile(&whole);
  _exit(0);
}

TEST(RemoveTemporaryFilesOnSignalsTest, SignalRemovesTheTemporaryAndEnds) {
  for (const int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number);
    ScratchDirectory scratch;
    const std::string path = scratch.File("index.html");
    const std::string fifo = scratch.File("fifo");
    ASSERT_TRUE(WriteFile(path, "old page"));
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const pid_t child =
        StartWriterWaitingOnFifo(path, fifo, false, signal_number);
    ASSERT_GT(child, 0);
    // The open returns once the child has opened the FIFO, which it does
    // after its temporary file is written.
    const int output = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(output, 0);
    ASSERT_EQ(0, kill(child, signal_number));
    int status = 0;
    // The write end stays open until the child is gone. Closed earlier, it would end the child's
    // read with 0 bytes, and the child could exit with 3 before the signal ended it.
    ASSERT_EQ(child, waitpid(child, &status, 0));
    close(output);
    // True only when the signal itself ended the process; a handler that cleans up and then calls
    // exit would fail here.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(signal_number, WTERMSIG(status));
    EXPECT_EQ("old page", ReadFile(path));
    EXPECT_EQ((std::vector<std::string>{"fifo", "index.html"}),
              ListDirectory(scratch.path()));
  }
}

TEST(RemoveTemporaryFilesOnSignalsTest, AnIgnoredSignalStaysIgnored) {
  ScratchDirectory scratch;
  const std::string fifo = scratch.File("fifo");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  const pid_t child =
      StartWriterWaitingOnFifo(scratch.File("out"), fifo, true, SIGTERM);
  ASSERT_GT(child, 0);
  const int output = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(output, 0);
  ASSERT_EQ(0, kill(child, SIGTERM));
  // The child goes on: it reads the byte and ends by itself.
  ASSERT_EQ(1, write(output, "x", 1));
  close(output);
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  // A status of 0 means that the child outlived the signal, read its byte and abandoned the file.
  EXPECT_EQ(0, WEXITSTATUS(status));
  EXPECT_EQ(std::vector<std::string>{"fifo"}, ListDirectory(scratch.path()));
}

}  // namespace
