// Benchmark folders searched in this process: which folders are scenes,
// what each entry lacks, and the folders and names that are refused.

#include "batch/scene_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "util/file_util.h"
#include "util/scene_entries.h"

namespace {

// A benchmark folder with a scene folder per entry of `files`: each holds
// the named files (empty, as only their presence counts here).
void MakeSceneFolder(const std::string& root, const std::string& name,
                     const std::vector<std::string>& files) {
  // A failed ASSERT here ends only this helper; the calling test is marked as failed but runs on.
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
  // This link leads to nothing, so it counts as no folder and gives no entry.
  ASSERT_EQ(0, symlink("nowhere", (root + "/dangling").c_str()));
  // A link to itself fails to resolve for another reason than absence. It is kept as an entry with
  // a failure, since it cannot be told whether a scene was meant.
  ASSERT_EQ(0, symlink("loop", (root + "/loop").c_str()));
  std::vector<BatchScene> scenes;
  std::string error;
  // The first list is the method, here without a name, and its map's file. The second names the
  // ground truth, the mask and the non-occluded ground truth; an empty name means that no such
  // file is looked for.
  ASSERT_TRUE(
      FindScenes(root, {"", "r.pfm"}, {"g.pfm", "m.png", ""}, &scenes, &error))
      << error;
  std::vector<std::string> names;
  std::vector<std::string> failures;
  for (const BatchScene& scene : scenes) {
    names.push_back(scene.name);
    failures.push_back(scene.failure);
  }
  // Sorted by name, not in the order of creation. "docs" holds none of the files asked for and
  // manifest.tsv is no folder, so neither gives an entry.
  EXPECT_EQ((std::vector<std::string>{"a-only-mask", "b-no-mask", "complete",
                                      "loop"}),
            names);
  // The missing files are named in the order map, ground truth, mask. A complete scene has an
  // empty failure.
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
  // With the mask's name empty, the third name takes its place as the file each scene needs, so
  // the m.png in "no-noc" does not help that folder.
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
  // Incomplete folders are tolerated only next to a complete one. No folder holds none.png, so the
  // search as a whole fails instead of returning two failed scenes.
  EXPECT_FALSE(FindScenes(root, {"", "r.png"}, {"occ.png", "", "none.png"},
                          &scenes, &error));
  EXPECT_EQ("no folder holds all of r.png, occ.png and none.png", error);
  // A name that is not UTF-8 is refused in any scene folder, whole or not.
  MakeSceneFolder(root, "caf\xe9", {"r.png"});
  scenes.clear();
  // The new folder also lacks two files, which alone would make it just a failed scene; its name
  // makes the whole search fail.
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
  // Each scene folder gives one entry per method, in the order of the methods. "none" holds
  // neither a map of these methods nor a shared file, so it gives no entry.
  ASSERT_TRUE(FindMethodScenes(root, {{"X", "x.pfm"}, {"Y", "y.pfm"}},
                               {"g.pfm", "m.png", ""}, &scenes, &error))
      << error;
  EXPECT_EQ((std::vector<std::string>{"both/X", "both/Y", "no-truth/X",
                                      "no-truth/Y", "only-y/X", "only-y/Y"}),
            EntriesOf(scenes));
  std::vector<std::string> failures;
  for (const BatchScene& scene : scenes) failures.push_back(scene.failure);
  // The missing ground truth is shared and fails both methods of "no-truth", while the missing
  // x.pfm fails only X in "only-y".
  EXPECT_EQ((std::vector<std::string>{
                "", "", "The scene folder " + root + "/no-truth lacks g.pfm",
                "The scene folder " + root + "/no-truth lacks g.pfm",
                "The scene folder " + root + "/only-y lacks x.pfm", ""}),
            failures);
  // Index 1 is both/Y: its map is its own, the ground truth is the folder's.
  EXPECT_EQ(root + "/both/y.pfm", scenes[1].reconstruction_path);
  EXPECT_EQ(root + "/both/g.pfm", scenes[1].ground_truth_path);

  std::vector<BatchScene> none;
  // Z's map exists, but in a folder without ground truth and mask, and Y's file is nowhere. So no
  // method has a complete scene, and the search fails.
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
  // Without any permission the folder can still be seen from its parent, but the files in it
  // cannot be looked up.
  ASSERT_EQ(0, chmod(locked.c_str(), 0));
  std::vector<BatchScene> scenes;
  std::string error;
  const bool is_found = FindScenes(scratch.path(), {"", "r.pfm"},
                                   {"g.pfm", "m.png", ""}, &scenes, &error);
  // Restored before the assertions, because an ASSERT that fails leaves the test at once and the
  // scratch directory could then not be emptied.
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
  // A tab or a line break in a name would split a row of the tab-separated tables, and "weighted
  // mean" is the label of a row there.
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
    // A fresh directory per case, so that one case's refused folder cannot decide the next.
    ScratchDirectory scratch;
    MakeSceneFolder(scratch.path(), "other", {"other.pfm"});
    // Lacks only m.png, so the case without a further folder has a partial scene but no complete
    // one.
    MakeSceneFolder(scratch.path(), "partial", {"r.pfm", "g.pfm"});
    if (!c.folder.empty()) {
      // Holds all three files, so only its name can be the reason for the refusal.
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
  // A root that does not exist gets a reason of its own, apart from a root without scenes.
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
  // Regions are pairs of a name and a file name, and their order is kept in the entries and in the
  // messages.
  const SceneFileNames files{
      "g.pfm", "m.png", "", {{"sky", "sky.png"}, {"road", "road.png"}}};
  std::vector<BatchScene> scenes;
  std::string error;
  ASSERT_TRUE(FindScenes(root, {"", "r.pfm", "t.txt"}, files, &scenes, &error))
      << error;
  // The method has no name, so each entry ends in a bare slash.
  EXPECT_EQ(
      (std::vector<std::string>{"complete/", "no-mask-no-time/", "no-sky/"}),
      EntriesOf(scenes));
  // Regions and the run time are required like the other files: a folder with a map but without
  // one of them is a failed scene.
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
  // The same folders with the run time left out of the method: t.txt is no longer missed in
  // "no-mask-no-time", where only the mask remains to be named.
  ASSERT_TRUE(FindScenes(root, {"", "r.pfm"}, files, &scenes, &error)) << error;
  EXPECT_EQ("", scenes[0].runtime_path);
  EXPECT_EQ("The scene folder " + root + "/no-mask-no-time lacks m.png",
            scenes[1].failure);

  scenes.clear();
  // A run time that no folder holds makes the whole search fail, even though "complete" has all
  // the rest. The message names the files in the order map, ground truth, mask, regions, run time.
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
  // Folder "a" has the run time of X only and "b" that of Y only; "b" also lacks the region's
  // mask.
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
  // The missing sky.png is the folder's and fails both entries of "b", whereas a missing run time
  // fails only the method it belongs to.
  EXPECT_EQ((std::vector<std::string>{
                "", "The scene folder " + root + "/a lacks y.txt",
                "The scene folder " + root + "/b lacks sky.png and x.txt",
                "The scene folder " + root + "/b lacks sky.png"}),
            FailuresOf(scenes));
  EXPECT_EQ(root + "/a/x.txt", scenes[0].runtime_path);
  EXPECT_EQ(root + "/a/y.txt", scenes[1].runtime_path);
  // Regions belong to the folder, so a/Y has the same one as a/X, even though this entry failed
  // for its run time.
  EXPECT_EQ((std::vector<std::string>{"sky=" + root + "/a/sky.png"}),
            RegionsOf(scenes[1]));

  std::vector<BatchScene> none;
  // For Y alone no folder is complete: "a" lacks y.txt and "b" lacks sky.png.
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
  // In the first case the valid "sky" comes before the reserved name, so checking the first region
  // alone would not do. In the second, t.png is in no folder, yet the reason given is the repeated
  // name and not the missing file.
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

}  // namespace
