/*
 * Tests whether writing an output would replace an input, however the two paths are spelled. The
 * first test builds real folders and links and compares IdentifyOutput with IdentifyInput through
 * WouldReplace; the second compares PathPlace values directly, for paths whose folders are
 * missing. The two sides are not treated alike: a link in the last step of the path is followed
 * for the input but not for the output.
 */
#include "io/file_identity.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "util/file_util.h"

namespace {

TEST(WouldReplaceTest, KnowsOneFileUnderEverySpelling) {
  ScratchDirectory scratch;
  ASSERT_EQ(0, mkdir(scratch.File("d").c_str(), 0700));
  ASSERT_TRUE(WriteFile(scratch.File("d/mask.png"), "m"));
  ASSERT_TRUE(WriteFile(scratch.File("other.png"), "o"));
  // After these calls dl leads to the folder d, ml.png is a symbolic link to the mask, and
  // hard.png is a second directory entry for the same file.
  ASSERT_EQ(0, symlink(scratch.File("d").c_str(), scratch.File("dl").c_str()));
  ASSERT_EQ(0, symlink(scratch.File("d/mask.png").c_str(),
                       scratch.File("ml.png").c_str()));
  ASSERT_EQ(0, link(scratch.File("d/mask.png").c_str(),
                    scratch.File("hard.png").c_str()));
  const std::string input = scratch.File("d/mask.png");
  const struct {
    const char* name;
    std::string output;
    std::string input;
    bool would_replace;
  } kCases[] = {
      {"the same spelling", input, input, true},
      {"a dot and a double slash", scratch.path() + "/./d//mask.png", input,
       true},
      {"up and down again", scratch.File("d/../d/mask.png"), input, true},
      {"through a linked folder", scratch.File("dl/mask.png"), input, true},
      {"another name of the file", scratch.File("hard.png"), input, true},
      {"an input that is a link to the output", input, scratch.File("ml.png"),
       true},
      // Writing whole replaces the link, and the mask stays.
      {"an output that is a link to the input", scratch.File("ml.png"), input,
       false},
      {"another file", scratch.File("other.png"), input, false},
      {"a file not there yet", scratch.File("d/new.png"), input, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.would_replace,
              WouldReplace(IdentifyOutput(c.output), IdentifyInput(c.input)));
  }
}

// Nothing here creates new, old or new/a, so the system cannot resolve paths through them, and
// their ".." steps have to be worked out from the text: new/a/../x.png becomes new/x.png.
TEST(FindPathPlaceTest, PlacesPathsWhoseFoldersDoNotExistYet) {
  ScratchDirectory scratch;
  const struct {
    const char* name;
    std::string first;
    std::string second;
    bool is_same;
  } kCases[] = {
      {"a dot", scratch.File("new/sub/x.png"), scratch.File("new/./sub/x.png"),
       true},
      {"up again", scratch.File("new/x.png"), scratch.File("new/a/../x.png"),
       true},
      {"up out of the new folders", scratch.File("x.png"),
       scratch.File("new/../x.png"), true},
      {"other folders", scratch.File("new/x.png"), scratch.File("old/x.png"),
       false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    PathPlace first;
    PathPlace second;
    ASSERT_TRUE(FindPathPlace(c.first, &first));
    ASSERT_TRUE(FindPathPlace(c.second, &second));
    EXPECT_EQ(c.is_same, first == second);
  }
  PathPlace place;
  EXPECT_FALSE(FindPathPlace("", &place));
}

}  // namespace
