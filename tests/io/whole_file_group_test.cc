/*
 * Checks that a WholeFileGroup writes its files under hidden temporary names and gives them their
 * real names together at the commit. AddFile plays the part of a caller: it opens a file in the
 * group, writes it and adds it, or records a failure under the same key. CommitWholeFileGroup then
 * reports the failed paths in key order. The tests disturb the folder between these steps, with
 * links, renames, a directory in the way or early removal of the temporaries, and check that
 * nothing stray is left.
 */
#include "io/whole_file_group.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "io/temporary_files.h"
#include "util/file_util.h"
#include "util/process_control.h"

namespace {

// Writes `bytes` as the file `name` of the group's folder under `key`.
void AddFile(WholeFileGroup* group, int key, const std::string& name,
             const std::string& bytes) {
  const std::string path = group->directory + "/" + name;
  WholeFile whole;
  if (!OpenWholeFileInGroup(group, path, &whole)) {
    // A file that cannot be opened does not fail the test here; its path surfaces in the list that
    // the commit fills.
    AddFailureToGroup(group, key, path);
    return;
  }
  // A failing ASSERT_EQ leaves this helper only, and the calling test runs on without the file in
  // the group.
  ASSERT_EQ(bytes.size(),
            std::fwrite(bytes.data(), 1, bytes.size(), whole.file));
  AddWholeFileToGroup(group, key, path, &whole);
}

// A root with the folder s below it, where the group writes.
struct GroupFolder {
  // The members below are initialised before this body runs, so both paths are ready. The root
  // must be made first, as mkdir does not create parents.
  GroupFolder() {
    EXPECT_EQ(0, mkdir(root.c_str(), 0700));
    EXPECT_EQ(0, mkdir(folder.c_str(), 0700));
  }
  // Members are initialised in the order they are declared, and each of these three is built from
  // the one before, so the order must stay.
  ScratchDirectory scratch;
  const std::string root = scratch.File("root");
  const std::string folder = root + "/s";
};

TEST(WholeFileGroupTest, FilesTakeTheirNamesAtTheCommitOnly) {
  GroupFolder place;
  ASSERT_TRUE(WriteFile(place.folder + "/a.png", "old"));
  WholeFileGroup group;
  OpenWholeFileGroup(place.root, place.folder, &group);
  AddFile(&group, 0, "a.png", "new a");
  AddFile(&group, 1, "b.png", "new b");
  EXPECT_EQ("old", ReadFile(place.folder + "/a.png"));
  EXPECT_FALSE(FileExists(place.folder + "/b.png"));
  // One temporary for each file added, beside the final names and not yet visible under them.
  EXPECT_EQ(2u, HiddenFiles(place.folder).size());
  // The entry put in beforehand shows that the commit replaces the list instead of appending to
  // it.
  std::vector<std::string> failed = {"left from before"};
  CommitWholeFileGroup(&group, &failed);
  EXPECT_TRUE(failed.empty());
  EXPECT_EQ("new a", ReadFile(place.folder + "/a.png"));
  EXPECT_EQ("new b", ReadFile(place.folder + "/b.png"));
  EXPECT_EQ((std::vector<std::string>{"a.png", "b.png"}),
            ListDirectory(place.folder));
}

TEST(WholeFileGroupTest, FailuresComeBackInTheOrderOfTheirKeys) {
  // Added by threads in any order; a directory in the way of c.png and a
  // path outside the group's folder fail, the others are written.
  GroupFolder place;
  // A file cannot be renamed over a directory, so c.png opens and is written normally but fails at
  // the commit.
  ASSERT_EQ(0, mkdir((place.folder + "/c.png").c_str(), 0700));
  WholeFileGroup group;
  OpenWholeFileGroup(place.root, place.folder, &group);
  AddFile(&group, 5, "e.png", "e");
  AddFile(&group, 4, "c.png", "c");
  AddFile(&group, 1, "b.png", "b");
  const std::string outside = place.root + "/elsewhere.png";
  WholeFile whole;
  EXPECT_FALSE(OpenWholeFileInGroup(&group, outside, &whole));
  AddFailureToGroup(&group, 0, outside);
  std::vector<std::string> failed;
  CommitWholeFileGroup(&group, &failed);
  // Keys 5, 4, 1 and 0 were added in that order; the failures are 0 and 4, and come back in that
  // order. The c.png still listed below is the directory.
  EXPECT_EQ((std::vector<std::string>{outside, place.folder + "/c.png"}),
            failed);
  EXPECT_EQ((std::vector<std::string>{"b.png", "c.png", "e.png"}),
            ListDirectory(place.folder));
  EXPECT_EQ((std::vector<std::string>{"s"}), ListDirectory(place.root));
}

TEST(WholeFileGroupTest, AFolderSwappedForALinkMeanwhileFailsEveryFile) {
  GroupFolder place;
  const std::string outside = place.scratch.File("outside");
  ASSERT_EQ(0, mkdir(outside.c_str(), 0700));
  WholeFileGroup group;
  OpenWholeFileGroup(place.root, place.folder, &group);
  AddFile(&group, 0, "a.png", "a");
  AddFile(&group, 1, "b.png", "b");
  // The temporaries move along with the folder, and its old path then leads to a folder outside
  // the root.
  ASSERT_EQ(0, rename(place.folder.c_str(), (place.root + "/moved").c_str()));
  ASSERT_EQ(0, symlink(outside.c_str(), place.folder.c_str()));
  std::vector<std::string> failed;
  CommitWholeFileGroup(&group, &failed);
  // Failures carry the paths the caller gave, not the place the folder was moved to.
  EXPECT_EQ((std::vector<std::string>{place.folder + "/a.png",
                                      place.folder + "/b.png"}),
            failed);
  EXPECT_TRUE(ListDirectory(outside).empty());
  // The temporaries must be cleaned up in the moved folder, though the path the group was opened
  // with no longer leads there.
  EXPECT_TRUE(ListDirectory(place.root + "/moved").empty());
}

TEST(WholeFileGroupTest, AFolderThatCannotBeOpenedFailsEveryFile) {
  GroupFolder place;
  ASSERT_EQ(0, symlink(place.folder.c_str(), (place.root + "/l").c_str()));
  WholeFileGroup group;
  // Nothing is checked at this call; the refused link shows when AddFile cannot open its file and
  // records the failure, which the commit then returns.
  OpenWholeFileGroup(place.root, place.root + "/l", &group);
  AddFile(&group, 0, "a.png", "a");
  std::vector<std::string> failed;
  CommitWholeFileGroup(&group, &failed);
  EXPECT_EQ(std::vector<std::string>{place.root + "/l/a.png"}, failed);
  EXPECT_TRUE(ListDirectory(place.folder).empty());
}

TEST(WholeFileGroupTest, FilesBeyondTheLimitAndUnreadableOnesCommitAtOnce) {
  // The group holds kMaxFilesAside files; the next takes its name at once,
  // and so does one that replaces a file its owner may not read, which
  // keeps that file's bits.
  GroupFolder place;
  const std::string locked = place.folder + "/locked.png";
  ASSERT_TRUE(WriteFile(locked, "old"));
  ASSERT_EQ(0, chmod(locked.c_str(), 0200));
  WholeFileGroup group;
  OpenWholeFileGroup(place.root, place.folder, &group);
  AddFile(&group, 0, "locked.png", "new");
  EXPECT_EQ("new", ReadFile(locked));
  // The bound is inclusive, so the loop adds kMaxFilesAside + 1 files. The first kMaxFilesAside
  // are held back, and the last, whose number is kMaxFilesAside, is already in place before the
  // commit.
  for (size_t k = 0; k <= kMaxFilesAside; ++k) {
    AddFile(&group, static_cast<int>(k + 1), "f" + std::to_string(k), "x");
  }
  EXPECT_EQ(kMaxFilesAside, HiddenFiles(place.folder).size());
  EXPECT_TRUE(FileExists(place.folder + "/f" + std::to_string(kMaxFilesAside)));
  std::vector<std::string> failed;
  CommitWholeFileGroup(&group, &failed);
  EXPECT_TRUE(failed.empty());
  EXPECT_TRUE(HiddenFiles(place.folder).empty());
  // The locked file and the kMaxFilesAside + 1 files of the loop.
  EXPECT_EQ(kMaxFilesAside + 2, ListDirectory(place.folder).size());
  struct stat status;
  ASSERT_EQ(0, stat(locked.c_str(), &status));
  // The mask drops the file type bits, which st_mode holds as well.
  EXPECT_EQ(0200u, status.st_mode & 0777);
}

TEST(WholeFileGroupTest, TemporariesSetAsideAreRemovedOnASignal) {
  GroupFolder place;
  WholeFileGroup group;
  OpenWholeFileGroup(place.root, place.folder, &group);
  AddFile(&group, 0, "a.png", "a");
  EXPECT_EQ(1u, HiddenFiles(place.folder).size());
  // Called directly, without raising a signal, so the process lives on to check the folder and the
  // commit.
  RemoveTemporaryFiles();  // what the handlers of SIGINT and SIGTERM call
  EXPECT_TRUE(ListDirectory(place.folder).empty());
  std::vector<std::string> failed;
  CommitWholeFileGroup(&group, &failed);
  // With its temporary gone the file must be reported as failed, not silently skipped.
  EXPECT_EQ(std::vector<std::string>{place.folder + "/a.png"}, failed);
  EXPECT_TRUE(ListDirectory(place.folder).empty());
}

}  // namespace
