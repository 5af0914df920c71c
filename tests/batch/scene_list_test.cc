// The scene lists of the batch tool, read in this process: every way a
// manifest, a weights file or a benchmark folder is refused, with its
// reason, and what the good ones give.

#include "batch/scene_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>

#include "batch/scene_check.h"
#include "batch/scene_fields.h"
#include "util/file_util.h"

namespace {

const char kHeader[] = "scene\treconstruction\tground_truth\tmask\tweight\n";

std::string ManifestLine(const std::string& scene, const std::string& weight) {
  return scene + "\tr.pfm\tg.pfm\tm.png\t" + weight + "\n";
}

const std::string kMethodHeader =
    "method\tscene\treconstruction\tground_truth\tmask\tweight\n";

std::string MethodLine(const std::string& scene, const std::string& method,
                       const std::string& weight) {
  return method + "\t" + scene + "\t" + method + ".pfm\tg.pfm\tm.png\t" +
         weight + "\n";
}

// The scene and method of each entry, as "scene/method".
std::vector<std::string> EntriesOf(const std::vector<BatchScene>& scenes) {
  std::vector<std::string> entries;
  for (const BatchScene& scene : scenes) {
    entries.push_back(scene.name + "/" + scene.method);
  }
  return entries;
}

TEST(ParseWeightTest, TakesPlainDecimalsOnly) {
  const struct {
    const char* text;
    double weight;
  } kAccepted[] = {
      {"0", 0},
      {"00", 0},
      {"0e999999", 0},
      {"2", 2},
      {" 2.5  ", 2.5},
      {"5.", 5},
      {".5", 0.5},
      {"1e3", 1000},
      {"5E-2", 0.05},
      {"1e+2", 100},
      // Below the normal doubles, but not 0.
      {"1e-310", 1e-310},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
  };
  for (const auto& c : kAccepted) {
    SCOPED_TRACE(c.text);
    double weight = -1;
    std::string reason;
    EXPECT_TRUE(ParseWeight(c.text, &weight, &reason)) << reason;
    EXPECT_EQ(c.weight, weight);
  }
  const char kNotPlain[] =
      "is not a plain decimal number such as 2, 0.5 or 1e-3";
  const struct {
    std::string text;
    const char* reason;
  } kRefused[] = {
      {"0x10", kNotPlain},
      {"-1", kNotPlain},
      {"+1", kNotPlain},
      {"-0", kNotPlain},
      {"inf", kNotPlain},
      {"nan", kNotPlain},
      {"", kNotPlain},
      {"   ", kNotPlain},
      {".", kNotPlain},
      {"1e", kNotPlain},
      {"e5", kNotPlain},
      {"1.2.3", kNotPlain},
      {"1,5", kNotPlain},
      {"1 2", kNotPlain},
      {"\t1", kNotPlain},
      {"1e-400", "is too small to be told from 0"},
      {"0.0000000000000000000000001e-300", "is too small to be told from 0"},
      {"1e400", "is too large"},
      {"1" + std::string(400, '0'), "is too large"},
      {"1e99999999999999999999", "is too large"},
  };
  for (const auto& c : kRefused) {
    SCOPED_TRACE("'" + c.text + "'");
    double weight = 7;
    std::string reason;
    EXPECT_FALSE(ParseWeight(c.text, &weight, &reason));
    EXPECT_EQ(c.reason, reason);
    EXPECT_EQ(7, weight);
  }
}

TEST(ReadManifestTest, RefusesBadFilesWithTheirReason) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("manifest.tsv");
  const std::string header = kHeader;
  const std::string good = ManifestLine("a", "1");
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
    std::vector<BatchScene> scenes;
    std::string error;
    EXPECT_FALSE(ReadManifest(path, &scenes, &error));
    EXPECT_EQ(c.reason, error);
  }
  std::vector<BatchScene> scenes;
  std::string error;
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
  ASSERT_TRUE(ReadManifest(path, &scenes, &error)) << error;
  ASSERT_EQ(3u, scenes.size());
  EXPECT_EQ("one", scenes[0].name);
  EXPECT_EQ(scratch.File("sub/r1.pfm"), scenes[0].reconstruction_path);
  EXPECT_EQ(scratch.File("g1.pfm"), scenes[0].ground_truth_path);
  EXPECT_EQ(scratch.File("m1.png"), scenes[0].mask_path);
  EXPECT_EQ(2.5, scenes[0].weight);
  EXPECT_EQ("#7", scenes[1].name);
  EXPECT_EQ("/abs/m.png", scenes[1].mask_path);
  EXPECT_EQ(0, scenes[1].weight);
  EXPECT_EQ("three", scenes[2].name);
  EXPECT_EQ(scratch.File("r3.pfm"), scenes[2].reconstruction_path);
  EXPECT_EQ(1.7e308, scenes[2].weight);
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
  EXPECT_EQ(1, scenes[0].weight);
}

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
  EXPECT_EQ(scratch.File("one.pfm"), scenes[2].reconstruction_path);
  EXPECT_EQ(2, scenes[0].weight);
}

// The regions of each scene as "name=path".
std::vector<std::string> RegionsOf(const BatchScene& scene) {
  std::vector<std::string> regions;
  for (const SceneRegion& region : scene.regions) {
    regions.push_back(region.name + "=" + region.path);
  }
  return regions;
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
  EXPECT_EQ((std::vector<std::string>{"sky=" + scratch.File("sky/a.png"),
                                      "road_2=" + scratch.File("road/a.png")}),
            RegionsOf(scenes[0]));
  EXPECT_EQ(scratch.File("time/a.txt"), scenes[0].runtime_path);
  EXPECT_EQ((std::vector<std::string>{"sky=/s.png", "road_2=/r.png"}),
            RegionsOf(scenes[1]));
  EXPECT_EQ("/t.txt", scenes[1].runtime_path);
}

TEST(ReadManifestTest, RefusesBadRegionAndRuntimeColumns) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("manifest.tsv");
  const std::string header = "scene\treconstruction\tground_truth\tmask";
  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;
  };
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

TEST(RegionNameProblemTest, KeepsRegionsApartFromBlocksAndKeys) {
  const std::string kAccepted[] = {
      "a",         "sky",          "road_2",
      "x9_",       "all_x",        "non_occluded_x",
      "disparity", "time_per_mp2", std::string(64, 'z')};
  for (const std::string& name : kAccepted) {
    SCOPED_TRACE(name);
    EXPECT_EQ("", RegionNameProblem(name));
  }
  const std::string kNotAName =
      "\" is not 1 to 64 lower-case letters, digits and underscores starting "
      "with a letter";
  const struct {
    std::string name;
    std::string reason;
  } kRefused[] = {
      {"", kNotAName},
      {std::string(65, 'z'), kNotAName},
      {"Sky", kNotAName},
      {"9lives", kNotAName},
      {"_sky", kNotAName},
      {"sky-line", kNotAName},
      {"sky line", kNotAName},
      {"caf\xc3\xa9", kNotAName},
      {"sky_non_occluded",
       "\" would pass for the non-occluded block of region \"sky\""},
      {"non_occluded_non_occluded",
       "\" would pass for the non-occluded block of region \"non_occluded\""},
      {"disparity_below_10",
       "\" would pass for the block of a range of disparities"},
      {"disparity_", "\" would pass for the block of a range of disparities"},
  };
  for (const auto& c : kRefused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ("region name \"" + c.name + c.reason, RegionNameProblem(c.name));
  }
  for (const char* name :
       {"non_occluded", "all", "scene", "method", "inputs", "weight",
        "evaluated", "messages", "error_curve", "density", "scale", "time",
        "time_per_mp", "filled", "estimated", "counts"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ("region name \"" + std::string(name) + "\" is reserved",
              RegionNameProblem(name));
  }
  // A field added later is a key of every scene's results too.
  for (const SceneField& field : kSceneFields) {
    SCOPED_TRACE(field.key);
    EXPECT_EQ("region name \"" + std::string(field.key) + "\" is reserved",
              RegionNameProblem(field.key));
  }
}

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
    std::vector<BatchScene> scenes = ScenesNamed({"a", "b"});
    std::string error;
    EXPECT_FALSE(ReadWeights(path, &scenes, &error));
    EXPECT_EQ(c.reason, error);
  }
}

TEST(ReadWeightsTest, SetsTheWeightsItNames) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("weights.tsv");
  ASSERT_TRUE(WriteFile(path,
                        "\xef\xbb\xbfscene\tweight\r\n"
                        "#1\t0\r\n"
                        "\n"
                        "b\t 3 \n"));
  std::vector<BatchScene> scenes = ScenesNamed({"#1", "a", "b"});
  std::string error;
  ASSERT_TRUE(ReadWeights(path, &scenes, &error)) << error;
  EXPECT_EQ(0, scenes[0].weight);
  EXPECT_EQ(1, scenes[1].weight);
  EXPECT_EQ(3, scenes[2].weight);
}

TEST(ReadWeightsTest, SetsTheWeightOfEveryMethodOfAScene) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("weights.tsv");
  ASSERT_TRUE(WriteFile(path, "a\t4\n"));
  std::vector<BatchScene> scenes = ScenesNamed({"a", "a", "b"});
  std::string error;
  ASSERT_TRUE(ReadWeights(path, &scenes, &error)) << error;
  EXPECT_EQ(4, scenes[0].weight);
  EXPECT_EQ(4, scenes[1].weight);
  EXPECT_EQ(1, scenes[2].weight);
}

// A benchmark folder with a scene folder per entry of `files`: each holds
// the named files (empty, as only their presence counts here).
void MakeSceneFolder(const std::string& root, const std::string& name,
                     const std::vector<std::string>& files) {
  const std::string folder = root + "/" + name;
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700)) << name;
  for (const std::string& file : files) {
    ASSERT_TRUE(WriteFile(folder + "/" + file, ""));
  }
}

TEST(FindScenesTest, EveryFolderWithAnyOfTheFilesIsAScene) {
  ScratchDirectory scratch;
  const std::string root = scratch.path();
  MakeSceneFolder(root, "complete", {"r.pfm", "g.pfm", "m.png"});
  MakeSceneFolder(root, "b-no-mask", {"r.pfm", "g.pfm"});
  MakeSceneFolder(root, "a-only-mask", {"m.png", "notes.txt"});
  MakeSceneFolder(root, "docs", {"README"});
  ASSERT_TRUE(WriteFile(root + "/manifest.tsv", ""));
  ASSERT_EQ(0, symlink("nowhere", (root + "/dangling").c_str()));
  ASSERT_EQ(0, symlink("loop", (root + "/loop").c_str()));
  std::vector<BatchScene> scenes;
  std::string error;
  ASSERT_TRUE(
      FindScenes(root, {"", "r.pfm"}, {"g.pfm", "m.png", ""}, &scenes, &error))
      << error;
  std::vector<std::string> names;
  std::vector<std::string> failures;
  for (const BatchScene& scene : scenes) {
    names.push_back(scene.name);
    failures.push_back(scene.failure);
  }
  EXPECT_EQ((std::vector<std::string>{"a-only-mask", "b-no-mask", "complete",
                                      "loop"}),
            names);
  EXPECT_EQ((std::vector<std::string>{
                "The scene folder " + root +
                    "/a-only-mask lacks r.pfm and "
                    "g.pfm",
                "The scene folder " + root + "/b-no-mask lacks m.png", "",
                "Cannot read the scene folder: " + root +
                    "/loop (Too many levels of symbolic links)"}),
            failures);
  EXPECT_EQ(root + "/complete/r.pfm", scenes[2].reconstruction_path);
  EXPECT_EQ(root + "/complete/g.pfm", scenes[2].ground_truth_path);
  EXPECT_EQ(root + "/complete/m.png", scenes[2].mask_path);
}

TEST(FindScenesTest, TheThirdFileMayBeANonOccludedGroundTruth) {
  ScratchDirectory scratch;
  const std::string root = scratch.path();
  MakeSceneFolder(root, "complete", {"r.png", "occ.png", "noc.png"});
  MakeSceneFolder(root, "no-noc", {"r.png", "occ.png", "m.png"});
  std::vector<BatchScene> scenes;
  std::string error;
  ASSERT_TRUE(FindScenes(root, {"", "r.png"}, {"occ.png", "", "noc.png"},
                         &scenes, &error))
      << error;
  ASSERT_EQ(2u, scenes.size());
  EXPECT_EQ("", scenes[0].failure);
  EXPECT_EQ(root + "/complete/noc.png",
            scenes[0].non_occluded_ground_truth_path);
  EXPECT_EQ("", scenes[0].mask_path);
  EXPECT_EQ("The scene folder " + root + "/no-noc lacks noc.png",
            scenes[1].failure);
  scenes.clear();
  EXPECT_FALSE(FindScenes(root, {"", "r.png"}, {"occ.png", "", "none.png"},
                          &scenes, &error));
  EXPECT_EQ("no folder holds all of r.png, occ.png and none.png", error);
  // A name that is not UTF-8 is refused in any scene folder, whole or not.
  MakeSceneFolder(root, "caf\xe9", {"r.png"});
  scenes.clear();
  EXPECT_FALSE(FindScenes(root, {"", "r.png"}, {"occ.png", "", "noc.png"},
                          &scenes, &error));
  EXPECT_EQ("scene name \"caf\xe9\" is not valid UTF-8", error);
}

TEST(FindMethodScenesTest, AnEntryPerMethodFailsOnlyForWhatItLacks) {
  ScratchDirectory scratch;
  const std::string root = scratch.path();
  MakeSceneFolder(root, "both", {"x.pfm", "y.pfm", "g.pfm", "m.png"});
  MakeSceneFolder(root, "only-y", {"y.pfm", "g.pfm", "m.png"});
  MakeSceneFolder(root, "no-truth", {"x.pfm", "y.pfm", "m.png"});
  MakeSceneFolder(root, "none", {"z.pfm"});
  std::vector<BatchScene> scenes;
  std::string error;
  ASSERT_TRUE(FindMethodScenes(root, {{"X", "x.pfm"}, {"Y", "y.pfm"}},
                               {"g.pfm", "m.png", ""}, &scenes, &error))
      << error;
  EXPECT_EQ((std::vector<std::string>{"both/X", "both/Y", "no-truth/X",
                                      "no-truth/Y", "only-y/X", "only-y/Y"}),
            EntriesOf(scenes));
  std::vector<std::string> failures;
  for (const BatchScene& scene : scenes) failures.push_back(scene.failure);
  EXPECT_EQ((std::vector<std::string>{
                "", "", "The scene folder " + root + "/no-truth lacks g.pfm",
                "The scene folder " + root + "/no-truth lacks g.pfm",
                "The scene folder " + root + "/only-y lacks x.pfm", ""}),
            failures);
  EXPECT_EQ(root + "/both/y.pfm", scenes[1].reconstruction_path);
  EXPECT_EQ(root + "/both/g.pfm", scenes[1].ground_truth_path);

  std::vector<BatchScene> none;
  EXPECT_FALSE(FindMethodScenes(root, {{"Z", "z.pfm"}, {"Y", "w.pfm"}},
                                {"g.pfm", "m.png", ""}, &none, &error));
  EXPECT_EQ("no folder holds g.pfm, m.png and the reconstruction of any method",
            error);
}

TEST(FindScenesTest, AFolderThatCannotBeSearchedIsAFailedScene) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  ScratchDirectory scratch;
  MakeSceneFolder(scratch.path(), "locked", {"r.pfm", "g.pfm", "m.png"});
  const std::string locked = scratch.File("locked");
  ASSERT_EQ(0, chmod(locked.c_str(), 0));
  std::vector<BatchScene> scenes;
  std::string error;
  const bool is_found = FindScenes(scratch.path(), {"", "r.pfm"},
                                   {"g.pfm", "m.png", ""}, &scenes, &error);
  chmod(locked.c_str(), 0700);
  ASSERT_TRUE(is_found) << error;
  ASSERT_EQ(1u, scenes.size());
  EXPECT_EQ("Cannot read the scene folder: " + locked + " (Permission denied)",
            scenes[0].failure);
}

TEST(FindScenesTest, RefusesFoldersThatCannotBeScenes) {
  struct Case {
    const char* name;
    std::string folder;  // empty: none
    std::string reason;
  };
  const Case kCases[] = {
      {"a tab", "a\tb",
       "folder name \"a\tb\" has a tab, line feed or carriage return"},
      {"a line feed", "a\nb",
       "folder name \"a\nb\" has a tab, line feed or carriage return"},
      {"a carriage return", "ab\r",
       "folder name \"ab\r\" has a tab, line feed or carriage return"},
      {"the means' row", "weighted mean",
       "a folder named \"weighted mean\" would pass for the means' row"},
      {"no scene at all", "", "no folder holds all of r.pfm, g.pfm and m.png"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    MakeSceneFolder(scratch.path(), "other", {"other.pfm"});
    MakeSceneFolder(scratch.path(), "partial", {"r.pfm", "g.pfm"});
    if (!c.folder.empty()) {
      MakeSceneFolder(scratch.path(), c.folder, {"r.pfm", "g.pfm", "m.png"});
    }
    std::vector<BatchScene> scenes;
    std::string error;
    EXPECT_FALSE(FindScenes(scratch.path(), {"", "r.pfm"},
                            {"g.pfm", "m.png", ""}, &scenes, &error));
    EXPECT_EQ(c.reason, error);
  }
  ScratchDirectory scratch;
  std::vector<BatchScene> scenes;
  std::string error;
  EXPECT_FALSE(FindScenes(scratch.File("missing"), {"", "r.pfm"},
                          {"g.pfm", "m.png", ""}, &scenes, &error));
  EXPECT_EQ("cannot be read", error);
}

// The failures of the entries, in their order.
std::vector<std::string> FailuresOf(const std::vector<BatchScene>& scenes) {
  std::vector<std::string> failures;
  for (const BatchScene& scene : scenes) failures.push_back(scene.failure);
  return failures;
}

TEST(FindScenesTest, RegionsAndTheRunTimeAreFilesOfEachFolder) {
  ScratchDirectory scratch;
  const std::string root = scratch.path();
  MakeSceneFolder(root, "complete",
                  {"r.pfm", "g.pfm", "m.png", "sky.png", "road.png", "t.txt"});
  MakeSceneFolder(root, "no-sky",
                  {"r.pfm", "g.pfm", "m.png", "road.png", "t.txt"});
  MakeSceneFolder(root, "no-mask-no-time",
                  {"r.pfm", "g.pfm", "sky.png", "road.png"});
  // Without a map, a folder is no scene, whatever else it holds.
  MakeSceneFolder(root, "only-extras", {"sky.png", "road.png", "t.txt"});
  const SceneFileNames files{
      "g.pfm", "m.png", "", {{"sky", "sky.png"}, {"road", "road.png"}}};
  std::vector<BatchScene> scenes;
  std::string error;
  ASSERT_TRUE(FindScenes(root, {"", "r.pfm", "t.txt"}, files, &scenes, &error))
      << error;
  EXPECT_EQ(
      (std::vector<std::string>{"complete/", "no-mask-no-time/", "no-sky/"}),
      EntriesOf(scenes));
  EXPECT_EQ(
      (std::vector<std::string>{
          "",
          "The scene folder " + root + "/no-mask-no-time lacks m.png and t.txt",
          "The scene folder " + root + "/no-sky lacks sky.png"}),
      FailuresOf(scenes));
  EXPECT_EQ((std::vector<std::string>{"sky=" + root + "/complete/sky.png",
                                      "road=" + root + "/complete/road.png"}),
            RegionsOf(scenes[0]));
  EXPECT_EQ(root + "/complete/t.txt", scenes[0].runtime_path);

  // Without a run-time file name, none is looked for.
  scenes.clear();
  ASSERT_TRUE(FindScenes(root, {"", "r.pfm"}, files, &scenes, &error)) << error;
  EXPECT_EQ("", scenes[0].runtime_path);
  EXPECT_EQ("The scene folder " + root + "/no-mask-no-time lacks m.png",
            scenes[1].failure);

  scenes.clear();
  EXPECT_FALSE(
      FindScenes(root, {"", "r.pfm", "none.txt"}, files, &scenes, &error));
  EXPECT_EQ(
      "no folder holds all of r.pfm, g.pfm, m.png, sky.png, road.png and "
      "none.txt",
      error);
}

TEST(FindMethodScenesTest, EachMethodHasItsOwnRunTime) {
  ScratchDirectory scratch;
  const std::string root = scratch.path();
  MakeSceneFolder(root, "a",
                  {"x.pfm", "x.txt", "y.pfm", "g.pfm", "m.png", "sky.png"});
  MakeSceneFolder(root, "b", {"x.pfm", "y.pfm", "y.txt", "g.pfm", "m.png"});
  const SceneFileNames files{"g.pfm", "m.png", "", {{"sky", "sky.png"}}};
  std::vector<BatchScene> scenes;
  std::string error;
  ASSERT_TRUE(
      FindMethodScenes(root, {{"X", "x.pfm", "x.txt"}, {"Y", "y.pfm", "y.txt"}},
                       files, &scenes, &error))
      << error;
  EXPECT_EQ((std::vector<std::string>{"a/X", "a/Y", "b/X", "b/Y"}),
            EntriesOf(scenes));
  EXPECT_EQ((std::vector<std::string>{
                "", "The scene folder " + root + "/a lacks y.txt",
                "The scene folder " + root + "/b lacks sky.png and x.txt",
                "The scene folder " + root + "/b lacks sky.png"}),
            FailuresOf(scenes));
  EXPECT_EQ(root + "/a/x.txt", scenes[0].runtime_path);
  EXPECT_EQ(root + "/a/y.txt", scenes[1].runtime_path);
  EXPECT_EQ((std::vector<std::string>{"sky=" + root + "/a/sky.png"}),
            RegionsOf(scenes[1]));

  std::vector<BatchScene> none;
  EXPECT_FALSE(
      FindMethodScenes(root, {{"Y", "y.pfm", "y.txt"}}, files, &none, &error));
  EXPECT_EQ(
      "no folder holds g.pfm, m.png, sky.png and the reconstruction and run "
      "time of any method",
      error);
}

TEST(FindScenesTest, RefusesRegionsThatCannotBeOnes) {
  ScratchDirectory scratch;
  MakeSceneFolder(scratch.path(), "a", {"r.pfm", "g.pfm", "m.png", "s.png"});
  const struct {
    const char* name;
    std::vector<SceneRegion> regions;
    std::string reason;
  } kCases[] = {
      {"a reserved name",
       {{"sky", "s.png"}, {"all", "s.png"}},
       "region name \"all\" is reserved"},
      {"a name twice",
       {{"sky", "s.png"}, {"sky", "t.png"}},
       "region \"sky\" appears twice"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<BatchScene> scenes;
    std::string error;
    EXPECT_FALSE(FindScenes(scratch.path(), {"", "r.pfm"},
                            {"g.pfm", "m.png", "", c.regions}, &scenes,
                            &error));
    EXPECT_EQ(c.reason, error);
  }
}

TEST(NamedInputsOfTest, GivesEveryInputUnderItsName) {
  BatchScene plain;
  plain.reconstruction_path = "r";
  plain.ground_truth_path = "g";
  plain.mask_path = "m";
  BatchScene further = plain;
  further.mask_path = "";
  further.non_occluded_ground_truth_path = "n";
  further.regions = {{"sky", "s"}, {"road", "d"}};
  further.runtime_path = "t";
  BatchScene only_runtime = plain;
  only_runtime.runtime_path = "t";
  const struct {
    const char* name;
    const BatchScene* scene;
    std::vector<std::string> inputs;
  } kCases[] = {
      {"the maps alone",
       &plain,
       {"reconstruction=r", "ground_truth=g", "mask=m"}},
      {"regions and a run time",
       &further,
       {"reconstruction=r", "ground_truth=g", "non_occluded_ground_truth=n",
        "region:sky=s", "region:road=d", "runtime=t"}},
      {"a run time alone",
       &only_runtime,
       {"reconstruction=r", "ground_truth=g", "mask=m", "runtime=t"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> inputs;
    for (const NamedInput& input : NamedInputsOf(*c.scene)) {
      inputs.push_back(input.name + "=" + *input.path);
    }
    EXPECT_EQ(c.inputs, inputs);
  }
}

}  // namespace
