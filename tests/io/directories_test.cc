/*
 * Checks that creating a folder path fills in missing levels, accepts one already there and
 * refuses an unusable path.
 */
#include "io/directories.h"

#include <gtest/gtest.h>

#include "util/file_util.h"

namespace {

TEST(CreateDirectoriesTest, CreatesMissingLevelsAndKeepsExisting) {
  ScratchDirectory scratch;
  const std::string directory = scratch.File("a/b/c");
  EXPECT_TRUE(CreateDirectories(directory));
  EXPECT_TRUE(CreateDirectories(directory));
  EXPECT_TRUE(CreateDirectories(directory + "/"));
  ASSERT_TRUE(WriteFile(scratch.File("file"), "x"));
  // A regular file cannot serve as a folder, neither as the last level nor as a parent.
  EXPECT_FALSE(CreateDirectories(scratch.File("file")));
  EXPECT_FALSE(CreateDirectories(scratch.File("file/sub")));
  EXPECT_FALSE(CreateDirectories(""));
}

}  // namespace
