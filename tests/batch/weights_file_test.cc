// Weights files read in this process: every way one is refused, with its
// reason, and the weights the good ones set.

#include "batch/weights_file.h"

#include <gtest/gtest.h>

#include "util/file_util.h"

namespace {

// Scenes that differ in name only; their weight stays at the default, which the tests below expect
// to be 1.
std::vector<BatchScene> ScenesNamed(const std::vector<std::string>& names) {
  std::vector<BatchScene> scenes;
  for (const std::string& name : names) {
    BatchScene scene;
    scene.name = name;
    scenes.push_back(scene);
  }
  return scenes;
}

TEST(ReadWeightsTest, RefusesBadLinesWithTheirReason) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("weights.tsv");
  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;
  };
  const Case kCases[] = {
      {"a scene that is none", "zeta\t1\n", "line 1: no scene \"zeta\""},
      {"a # line", "#1\t0\n", "line 1: no scene \"#1\""},
      {"a comment", "# weights\n", "line 1: not a scene and a weight"},
      {"one field", "a\n", "line 1: not a scene and a weight"},
      {"three fields", "a\t1\t2\n", "line 1: not a scene and a weight"},
      {"a line of tabs", std::string(100000, '\t'),
       "line 1: not a scene and a weight"},
      {"a scene twice", "a\t1\n\nb\t2\na\t2\n",
       "line 4: scene \"a\" has a weight already (line 1)"},
      {"the header later", "a\t1\nscene\tweight\n",
       "line 2: no scene \"scene\""},
      {"a hexadecimal weight", "scene\tweight\na\t0x10\n",
       "line 2: weight \"0x10\" is not a plain decimal number such as 2, 0.5 "
       "or 1e-3"},
      {"a weight that is 0 when read", "a\t1e-400\n",
       "line 1: weight \"1e-400\" is too small to be told from 0"},
      {"a NUL", std::string("a\0\t1\n", 5), "line 1: holds a NUL byte"},
      {"UTF-16",
       std::string("\xff\xfe"
                   "a\0",
                   4),
       "is UTF-16; save it as UTF-8"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFile(path, c.bytes));
    // Fresh scenes for each case, so that no weight set by an earlier file carries over.
    std::vector<BatchScene> scenes = ScenesNamed({"a", "b"});
    std::string error;
    EXPECT_FALSE(ReadWeights(path, &scenes, &error));
    EXPECT_EQ(c.reason, error);
  }
}

TEST(ReadWeightsTest, SetsTheWeightsItNames) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("weights.tsv");
  // One good file with a byte order mark, a header, both kinds of line end, a blank line and
  // spaces around a number. "#1" is a scene here, so its line counts as data and not as a comment.
  ASSERT_TRUE(WriteFile(path,
                        "\xef\xbb\xbfscene\tweight\r\n"
                        "#1\t0\r\n"
                        "\n"
                        "b\t 3 \n"));
  std::vector<BatchScene> scenes = ScenesNamed({"#1", "a", "b"});
  std::string error;
  ASSERT_TRUE(ReadWeights(path, &scenes, &error)) << error;
  EXPECT_EQ(0, scenes[0].weight);
  // The file doesn't name "a", so its weight stays 1.
  EXPECT_EQ(1, scenes[1].weight);
  EXPECT_EQ(3, scenes[2].weight);
}

TEST(ReadWeightsTest, SetsTheWeightOfEveryMethodOfAScene) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("weights.tsv");
  ASSERT_TRUE(WriteFile(path, "a\t4\n"));
  // Two entries share the name "a"; its single line must reach both, not just the first match.
  std::vector<BatchScene> scenes = ScenesNamed({"a", "a", "b"});
  std::string error;
  ASSERT_TRUE(ReadWeights(path, &scenes, &error)) << error;
  EXPECT_EQ(4, scenes[0].weight);
  EXPECT_EQ(4, scenes[1].weight);
  EXPECT_EQ(1, scenes[2].weight);
}

}  // namespace
