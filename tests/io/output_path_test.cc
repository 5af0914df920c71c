/*
 * Checks that JoinOutputPath adds a slash only when the directory is neither empty nor already
 * ends in one: "out" and "out/" both give "out/reconstruction.png", while "" leaves the bare file
 * name.
 */
#include "io/output_path.h"

#include <gtest/gtest.h>

namespace {

TEST(JoinOutputPathTest, InsertsOneSeparatorWhereNeeded) {
  struct Case {
    const char* directory;
    const char* file_name;
    const char* expected;
  };
  const Case kCases[] = {
      {"out", "reconstruction.png", "out/reconstruction.png"},
      {"out/", "reconstruction.png", "out/reconstruction.png"},
      {"", "reconstruction.png", "reconstruction.png"},
      {"a/b/c", "bad_0_5.png", "a/b/c/bad_0_5.png"},
      {"/", "x.png", "/x.png"},
      {"./with space", "x.png", "./with space/x.png"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.directory);
    EXPECT_EQ(c.expected, JoinOutputPath(c.directory, c.file_name));
  }
}

}  // namespace
