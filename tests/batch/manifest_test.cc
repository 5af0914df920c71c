// Manifests read in this process: every way one is refused, with its
// reason, and what the good ones give.

#include "batch/manifest.h"

#include <gtest/gtest.h>

#include "util/file_util.h"
#include "util/scene_entries.h"

namespace {

// Writes small manifests into a scratch directory, reads them back with ReadManifest and compares
// either the reason for a refusal or the scenes filled in. Refusals come from tables of file bytes
// and expected reason, and the whole message has to match, line number included. The successful
// reads check how paths resolve against the manifest's directory, and the weights, entry order,
// regions and run times that result. The two line builders follow the column order of their header
// constants, so a header and its builder have to change together.
const char kHeader[] = "scene\treconstruction\tground_truth\tmask\tweight\n";

// The weight is passed as text, so that a case can hold one that is no valid number, such as 0x10.
std::string ManifestLine(const std::string& scene, const std::string& weight) {
  return scene + "\tr.pfm\tg.pfm\tm.png\t" + weight + "\n";
}

const std::string kMethodHeader =
    "method\tscene\treconstruction\tground_truth\tmask\tweight\n";

// The method comes first in the row although it is the second argument. It also names the
// reconstruction: method "one" gives one.pfm, so a test can tell from the path which method's row
// an entry came from.
std::string MethodLine(const std::string& scene, const std::string& method,
                       const std::string& weight) {
  return method + "\t" + scene + "\t" + method + ".pfm\tg.pfm\tm.png\t" +
         weight + "\n";
}

TEST(ReadManifestTest, RefusesBadFilesWithTheirReason) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("manifest.tsv");
  const std::string header = kHeader;
  // A valid row for the cases whose fault lies elsewhere: in the header, or in a repeat of the
  // scene.
  const std::string good = ManifestLine("a", "1");
  // `bytes` is the whole file, header included, and `reason` the whole error text. Faults of the
  // file as a whole, such as a missing header or UTF-16, are reported without a line number.
  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;
  };
  const Case kCases[] = {
      {"empty", "", "no header line"},
      {"only empty lines", "\n\r\n\n", "no header line"},
      {"only a header", header, "no scene after the header"},
      {"a column missing", "scene\treconstruction\tmask\n" + good,
       "line 1: no column \"ground_truth\""},
      {"neither mask nor non-occluded ground truth",
       "scene\treconstruction\tground_truth\tweight\n",
       "line 1: no column \"mask\" or \"non_occluded_ground_truth\""},
      {"both the mask and the non-occluded ground truth",
       "non_occluded_ground_truth\t" + header + good,
       "line 1: the columns \"mask\" and \"non_occluded_ground_truth\" "
       "exclude each other"},
      {"a column without a name",
       "scene\t\treconstruction\tground_truth\tmask\n",
       "line 1: column 2 has no name"},
      {"a header of tabs", std::string(1000, '\t') + "\n",
       "line 1: column 1 has no name"},
      {"a column twice", "mask\tscene\treconstruction\tground_truth\tmask\n",
       "line 1: column \"mask\" appears twice"},
      {"another column twice",
       "scene\treconstruction\tground_truth\tmask\tnote\tnote\n",
       "line 1: column \"note\" appears twice"},
      {"a NUL in the header", std::string("scene\0\t", 7),
       "line 1: holds a NUL byte"},
      {"too few fields", header + "a\tr.pfm\tg.pfm\n",
       "line 2: 3 fields where the header has 5"},
      {"too many fields", header + "\n" + "a\tr\tg\tm\t1\tmore\n",
       "line 3: more than 5 fields where the header has 5"},
      {"a line of tabs", header + std::string(100000, '\t') + "\n",
       "line 2: more than 5 fields where the header has 5"},
      {"a NUL in a field", header + std::string("a\0b\tr\tg\tm\t1\n", 13),
       "line 2: holds a NUL byte"},
      {"an empty name", header + ManifestLine("", "1"),
       "line 2: scene name \"\" is empty, \".\", \"..\" or has a /"},
      {"a dot", header + ManifestLine(".", "1"),
       "line 2: scene name \".\" is empty, \".\", \"..\" or has a /"},
      {"two dots", header + ManifestLine("..", "1"),
       "line 2: scene name \"..\" is empty, \".\", \"..\" or has a /"},
      {"a slash", header + ManifestLine("../escape", "1"),
       "line 2: scene name \"../escape\" is empty, \".\", \"..\" or has a /"},
      {"the means' row", header + ManifestLine("weighted mean", "1"),
       "line 2: scene name \"weighted mean\" is the name of the means' row"},
      {"a scene twice, a # line between",
       header + good + ManifestLine("#2", "1") + good,
       "line 4: scene \"a\" appears twice (first on line 2)"},
      {"a hexadecimal weight", header + ManifestLine("a", "0x10"),
       "line 2: weight \"0x10\" is not a plain decimal number such as 2, 0.5 "
       "or 1e-3"},
      {"a weight that is 0 when read", header + ManifestLine("a", "1e-400"),
       "line 2: weight \"1e-400\" is too small to be told from 0"},
      {"a weight beyond a double", header + ManifestLine("a", "1e400"),
       "line 2: weight \"1e400\" is too large"},
      {"a name that is not UTF-8", header + ManifestLine("caf\xe9", "1"),
       "line 2: scene name \"caf\xe9\" is not valid UTF-8"},
      {"a path that is not UTF-8", header + "a\tr.pfm\tg\xff.pfm\tm.png\t1\n",
       "line 2: the ground_truth path \"" + scratch.File("g\xff.pfm") +
           "\" is not valid UTF-8"},
      {"a method twice for a scene",
       kMethodHeader + MethodLine("a", "x", "1") + MethodLine("b", "x", "1") +
           MethodLine("a", "x", "1"),
       "line 4: scene \"a\" of method \"x\" appears twice (first on line 2)"},
      {"another weight for another method",
       kMethodHeader + MethodLine("a", "x", "1") + MethodLine("a", "y", "2"),
       "line 3: scene \"a\" has another weight on line 2"},
      {"an empty method name", kMethodHeader + MethodLine("a", "", "1"),
       "line 2: method name \"\" is empty, \".\", \"..\" or has a /"},
      {"a method name with a slash",
       kMethodHeader + MethodLine("a", "x/y", "1"),
       "line 2: method name \"x/y\" is empty, \".\", \"..\" or has a /"},
      {"UTF-16, little-endian", std::string("\xff\xfes\0c\0", 6),
       "is UTF-16; save it as UTF-8"},
      {"UTF-16, big-endian", std::string("\xfe\xff\0s\0c", 6),
       "is UTF-16; save it as UTF-8"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFile(path, c.bytes));
    // Declared inside the loop, so that no scene or message of an earlier case can reach this one.
    std::vector<BatchScene> scenes;
    std::string error;
    EXPECT_FALSE(ReadManifest(path, &scenes, &error));
    // Equality rather than a substring: rewording a message in the reader means changing it here
    // too.
    EXPECT_EQ(c.reason, error);
  }
  std::vector<BatchScene> scenes;
  std::string error;
  // This case stays out of the table because the loop writes its file before each read. The reason
  // names neither the path nor a line.
  EXPECT_FALSE(ReadManifest(scratch.File("missing.tsv"), &scenes, &error));
  EXPECT_EQ("cannot be opened", error);
}

TEST(ReadManifestTest, ReadsEveryRecordAndResolvesPaths) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("manifest.tsv");
  // A byte-order mark, the columns in another order with one more, line
  // ends with carriage returns, an empty line, a scene whose name starts
  // with "#" and one with an absolute path.
  ASSERT_TRUE(WriteFile(path,
                        "\xef\xbb\xbfweight\tmask\tnote\tscene\tground_truth\t"
                        "reconstruction\r\n"
                        " 2.5 \tm1.png\tfirst\tone\tg1.pfm\tsub/r1.pfm\r\n"
                        "\r\n"
                        "0\t/abs/m.png\t\t#7\tg7.pfm\tr7.pfm\n"
                        "1.7e308\tm3.png\tx\tthree\tg3.pfm\tr3.pfm"));
  std::vector<BatchScene> scenes;
  std::string error;
  // A failed read ends the test here and prints the reason, before the entries are indexed below.
  ASSERT_TRUE(ReadManifest(path, &scenes, &error)) << error;
  // The line holding only a carriage return gives no scene, and the last row counts although no
  // line end follows it.
  ASSERT_EQ(3u, scenes.size());
  EXPECT_EQ("one", scenes[0].name);
  // Relative paths are taken from the manifest's own directory, subdirectories included, not from
  // the working directory.
  EXPECT_EQ(scratch.File("sub/r1.pfm"), scenes[0].reconstruction_path);
  EXPECT_EQ(scratch.File("g1.pfm"), scenes[0].ground_truth_path);
  EXPECT_EQ(scratch.File("m1.png"), scenes[0].mask_path);
  // The field is written with a space on either side, which the reader has to drop before parsing.
  EXPECT_EQ(2.5, scenes[0].weight);
  EXPECT_EQ("#7", scenes[1].name);
  // An absolute path is kept as written, without the manifest's directory in front.
  EXPECT_EQ("/abs/m.png", scenes[1].mask_path);
  // A written 0 is a valid weight. Only a number that becomes 0 when read, such as 1e-400, is
  // refused.
  EXPECT_EQ(0, scenes[1].weight);
  EXPECT_EQ("three", scenes[2].name);
  EXPECT_EQ(scratch.File("r3.pfm"), scenes[2].reconstruction_path);
  // Close to the largest double, about 1.798e308, so a large weight passes as long as it is
  // finite.
  EXPECT_EQ(1.7e308, scenes[2].weight);
  // None of the files named in the rows was created, yet no scene is marked as failed: reading a
  // manifest does not report missing maps.
  for (const BatchScene& scene : scenes) EXPECT_EQ("", scene.failure);
}

TEST(ReadManifestTest, TakesANonOccludedGroundTruthInPlaceOfTheMask) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("manifest.tsv");
  ASSERT_TRUE(WriteFile(path,
                        "non_occluded_ground_truth\tscene\treconstruction\t"
                        "ground_truth\n"
                        "noc/a.png\ta\tr.png\tocc/a.png\n"));
  std::vector<BatchScene> scenes;
  std::string error;
  ASSERT_TRUE(ReadManifest(path, &scenes, &error)) << error;
  ASSERT_EQ(1u, scenes.size());
  EXPECT_EQ(scratch.File("noc/a.png"),
            scenes[0].non_occluded_ground_truth_path);
  EXPECT_EQ(scratch.File("occ/a.png"), scenes[0].ground_truth_path);
  // The mask path stays empty, which is how a caller can tell which of the two exclusive columns
  // the manifest had.
  EXPECT_EQ("", scenes[0].mask_path);
}

TEST(ReadManifestTest, WithoutAWeightColumnEveryWeightIsOne) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("manifest.tsv");
  ASSERT_TRUE(WriteFile(path,
                        "scene\treconstruction\tground_truth\tmask\n"
                        "a\tr\tg\tm\n"));
  std::vector<BatchScene> scenes;
  std::string error;
  ASSERT_TRUE(ReadManifest(path, &scenes, &error)) << error;
  ASSERT_EQ(1u, scenes.size());
  // The default is 1 and not 0, the value that an explicit weight may also have.
  EXPECT_EQ(1, scenes[0].weight);
}

// Scenes and methods are each ordered by their first appearance in the file. The rows are b/two,
// a/one, a/two, c/one, c/two, so the scenes go b, a, c and the methods two, one. Scene a therefore
// lists two before one, although its own rows come the other way round.
TEST(ReadManifestTest, AMethodColumnOrdersTheEntriesByScene) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("methods.tsv");
  // The methods one after the other, scene b only in the second.
  ASSERT_TRUE(WriteFile(
      path, kMethodHeader + MethodLine("b", "two", "2") +
                MethodLine("a", "one", "1") + MethodLine("a", "two", "1") +
                MethodLine("c", "one", "1") + MethodLine("c", "two", "1")));
  std::vector<BatchScene> scenes;
  std::string error;
  ASSERT_TRUE(ReadManifest(path, &scenes, &error)) << error;
  EXPECT_EQ(
      (std::vector<std::string>{"b/two", "a/two", "a/one", "c/two", "c/one"}),
      EntriesOf(scenes));
  // Entry 2 is a/one, which was the second row: the paths have to move with their entry when the
  // rows are reordered.
  EXPECT_EQ(scratch.File("one.pfm"), scenes[2].reconstruction_path);
  // Entry 0 is b/two, the only row with weight 2.
  EXPECT_EQ(2, scenes[0].weight);
}

TEST(ReadManifestTest, ReadsRegionsInColumnOrderAndRunTimes) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("manifest.tsv");
  // The region columns on either side of the others, the second scene's
  // paths absolute.
  ASSERT_TRUE(WriteFile(path,
                        "region:sky\tscene\treconstruction\tground_truth\tmask"
                        "\truntime\tregion:road_2\n"
                        "sky/a.png\ta\tr\tg\tm\ttime/a.txt\troad/a.png\n"
                        "/s.png\tb\tr\tg\tm\t/t.txt\t/r.png\n"));
  std::vector<BatchScene> scenes;
  std::string error;
  ASSERT_TRUE(ReadManifest(path, &scenes, &error)) << error;
  ASSERT_EQ(2u, scenes.size());
  // The name is what follows "region:" in the column title. The order is that of the columns, sky
  // first and road_2 last, with the other columns in between not counting.
  EXPECT_EQ((std::vector<std::string>{"sky=" + scratch.File("sky/a.png"),
                                      "road_2=" + scratch.File("road/a.png")}),
            RegionsOf(scenes[0]));
  EXPECT_EQ(scratch.File("time/a.txt"), scenes[0].runtime_path);
  EXPECT_EQ((std::vector<std::string>{"sky=/s.png", "road_2=/r.png"}),
            RegionsOf(scenes[1]));
  // Run-time paths follow the same rule as the others: relative ones are resolved, absolute ones
  // kept.
  EXPECT_EQ("/t.txt", scenes[1].runtime_path);
}

TEST(ReadManifestTest, RefusesBadRegionAndRuntimeColumns) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("manifest.tsv");
  // Left without a line end, so that each case can append its own columns before closing the
  // header.
  const std::string header = "scene\treconstruction\tground_truth\tmask";
  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;
  };
  // A repeated region is reported by its full column title, prefix included, while a bad name is
  // quoted without the prefix. In the empty-path cases the row has as many fields as the header,
  // so it is the empty field itself that is refused and not the count. Paths that are not UTF-8
  // are quoted after resolving, hence the scratch directory in the expected text.
  const Case kCases[] = {
      {"an upper-case region name", header + "\tregion:Sky\na\tr\tg\tm\ts\n",
       "line 1: region name \"Sky\" is not 1 to 64 lower-case letters, "
       "digits and underscores starting with a letter"},
      {"no region name", header + "\tregion:\na\tr\tg\tm\ts\n",
       "line 1: region name \"\" is not 1 to 64 lower-case letters, digits "
       "and underscores starting with a letter"},
      {"a reserved region name", header + "\tregion:all\na\tr\tg\tm\ts\n",
       "line 1: region name \"all\" is reserved"},
      {"a region twice",
       header + "\tregion:sky\tregion:road\tregion:sky\na\tr\tg\tm\ts\td\ts\n",
       "line 1: column \"region:sky\" appears twice"},
      {"a runtime column twice", header + "\truntime\truntime\n",
       "line 1: column \"runtime\" appears twice"},
      {"an empty region path",
       header + "\tregion:sky\tregion:road\na\tr\tg\tm\ts\t\n",
       "line 2: the region:road path is empty"},
      {"an empty run-time path", header + "\truntime\na\tr\tg\tm\t\n",
       "line 2: the runtime path is empty"},
      {"a region path that is not UTF-8",
       header + "\tregion:sky\na\tr\tg\tm\ts\xff\n",
       "line 2: the region:sky path \"" + scratch.File("s\xff") +
           "\" is not valid UTF-8"},
      {"a run-time path that is not UTF-8",
       header + "\truntime\na\tr\tg\tm\tt\xff\n",
       "line 2: the runtime path \"" + scratch.File("t\xff") +
           "\" is not valid UTF-8"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFile(path, c.bytes));
    std::vector<BatchScene> scenes;
    std::string error;
    EXPECT_FALSE(ReadManifest(path, &scenes, &error));
    EXPECT_EQ(c.reason, error);
  }
}

}  // namespace
