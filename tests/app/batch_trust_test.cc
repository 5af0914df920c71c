// What disparity-eval-batch promises a user who publishes its means and a
// server that runs it on folders strangers fill: no scene dropped or
// mis-weighted in silence, no input or output overwritten by another, every
// output whole or absent, bounded costs and escaped text. Each case runs the
// real binary on a benchmark written here.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "io/whole_file.h"
#include "tools/synthetic_scene.h"
#include "util/file_util.h"
#include "util/image_util.h"
#include "util/process_control.h"
#include "util/process_util.h"
#include "visualization/scene_images.h"

namespace {

// The tool's messages are compared as whole texts, so the line feed at the end belongs to them.
const char kOutOfMemory[] = "Not enough memory to evaluate the maps.\n";
const char kStandardOutputFailed[] =
    "Cannot write the results to standard output.\n";
// A stack limit no thread's stack can be mapped for: a terabyte, or 3 GiB
// on a 32-bit host.
constexpr rlim_t kHugeStack = sizeof(void*) >= 8
                                  ? static_cast<rlim_t>(1099511627776ULL)
                                  : static_cast<rlim_t>(3221225472ULL);

// A benchmark of small scenes in folders under `root`, and a manifest of
// them with weight 1 each.
struct Bench {
  // Has to be declared before root and manifest, whose default values are built from it.
  ScratchDirectory scratch;
  std::string root = scratch.File("bench");
  std::string manifest = scratch.File("bench/manifest.tsv");
  std::vector<std::string> names;

  // Goes through AddScene, which leaves a valid manifest after each scene. With an empty list of
  // names no manifest is written at all. The checks are EXPECT since a constructor cannot use
  // ASSERT.
  explicit Bench(std::vector<std::string> scene_names = {"s1", "s2"}) {
    EXPECT_EQ(0, mkdir(root.c_str(), 0700));
    for (const std::string& name : scene_names) AddScene(name);
  }

  // Makes the folder and files of one more scene, then writes the manifest anew from names. Text
  // that a test has put into the manifest itself is lost by calling this afterwards.
  void AddScene(const std::string& name) {
    const std::string folder = root + "/" + name;
    EXPECT_EQ(0, mkdir(folder.c_str(), 0700));
    // The maps are 16 x 12, which is 192 pixels; MaxPixelsRefusesALargeSceneBeforeItsMemory uses
    // that number as its limit. The last argument is 3 for the first scene, 4 for the second and
    // so on, because the name is appended only after this.
    EXPECT_TRUE(WriteSyntheticScene(
        MakeSyntheticScene(16, 12, 3 + names.size()), folder));
    names.push_back(name);
    WriteManifest();
  }

  // Writes one row per name, in the order in which the scenes were added, so the scene at index i
  // stands on line i + 2 of the file. The names go in as they are: one with a tab would split into
  // two fields, so the cases with such names use the folder form.
  void WriteManifest() {
    std::string text = "scene\treconstruction\tground_truth\tmask\n";
    for (const std::string& name : names) {
      text += name + "\t" + Path(name, "reconstruction.pfm") + "\t" +
              Path(name, "ground_truth.pfm") + "\t" + Path(name, "mask.png") +
              "\n";
    }
    EXPECT_TRUE(WriteFile(manifest, text));
  }

  std::string Path(const std::string& name, const std::string& file) const {
    return root + "/" + name + "/" + file;
  }

  // Builds the command line of the folder form, in which ROOT is followed by the file names to
  // look for in each scene folder. Further arguments go to the end.
  std::vector<std::string> Folder(std::vector<std::string> more = {}) const {
    std::vector<std::string> arguments = {root,
                                          "--reconstruction",
                                          "reconstruction.pfm",
                                          "--ground-truth",
                                          "ground_truth.pfm",
                                          "--mask",
                                          "mask.png"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  }

  // Builds the command line of the manifest form, with further arguments at the end.
  std::vector<std::string> Manifest(std::vector<std::string> more = {}) const {
    std::vector<std::string> arguments = {"--manifest", manifest};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  }
};

// The scene names of the rows of the first table, the mean row left out.
std::vector<std::string> TableRows(const std::string& output) {
  std::vector<std::string> rows;
  std::istringstream lines(output);
  std::string line;
  std::getline(lines, line);  // Non-occluded:
  std::getline(lines, line);  // the header
  // An empty line ends the first table, so the rows of later tables are not read.
  while (std::getline(lines, line) && !line.empty()) {
    // Without a tab, find() gives npos and substr() the whole line. A note below the table
    // therefore comes back as a row of its own, which the case of the mask that marks no pixel
    // relies on.
    const std::string name = line.substr(0, line.find('\t'));
    if (name != "weighted mean") rows.push_back(name);
  }
  return rows;
}

// A case of a table: what it changes in a fresh benchmark, the arguments it
// runs with, and what the run must give.
struct RunCase {
  const char* name;
  // May be null, for a case that needs no change to the benchmark.
  std::function<void(Bench*)> prepare;
  // This and standard_error are functions because the paths in them are known only once the case's
  // own scratch folder exists.
  std::function<std::vector<std::string>(const Bench&)> arguments;
  int exit_status;
  std::function<std::string(const Bench&)> standard_error;
  std::vector<std::string> rows;  // of the first table; none for exit 2
};

// Gives each case a new benchmark, so that what one case removes or adds is not seen by the next.
// The change is made first, then the arguments are built and the tool is run; standard error is
// compared as a whole, so an extra line fails the case as well.
void RunCases(const std::vector<RunCase>& cases) {
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bench bench;
    if (c.prepare) c.prepare(&bench);
    const RunResult run = RunBatchTool(c.arguments(bench));
    // Kept apart from the exit status, so that a run ended by a signal is not taken for one that
    // reported a failure.
    EXPECT_EQ(0, run.signal);
    EXPECT_EQ(c.exit_status, run.exit_status);
    EXPECT_EQ(c.standard_error(bench), run.standard_error);
    // Status 2 refuses the run before any result, so there is no table to take rows from.
    if (c.exit_status == 2) {
      EXPECT_EQ("", run.standard_output);
    } else {
      EXPECT_EQ(c.rows, TableRows(run.standard_output));
    }
  }
}

// Keeps the line feed. Where the text has none, npos + 1 wraps to 0 and the result is empty, so an
// unfinished line does not match an expected one.
std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n') + 1);
}

// Goes through ways in which a scene could vanish from the means, and expects each to leave a line
// on standard error, a refusal or a row. One bad scene among good ones gives status 1 and keeps
// the others; a benchmark without any scene gives status 2.
TEST(BatchTrustTest, NoSceneIsDroppedInSilence) {
  const auto remove = [](const std::string& path) {
    EXPECT_EQ(0, unlink(path.c_str())) << path;
  };
  const auto folder = [](const Bench& b) { return b.Folder(); };
  const auto manifest = [](const Bench& b) { return b.Manifest(); };
  RunCases({
      {"a folder that lacks a file",
       [&](Bench* b) { remove(b->Path("s2", "mask.png")); },
       folder,
       1,
       [](const Bench& b) {
         return "s2: The scene folder " + b.root + "/s2 lacks mask.png\n";
       },
       {"s1"}},
      {"a folder that lacks two files",
       [&](Bench* b) {
         // Both files are missing, and the message has to name the two in one line instead of
         // stopping at the first.
         remove(b->Path("s1", "ground_truth.pfm"));
         remove(b->Path("s1", "mask.png"));
       },
       folder,
       1,
       [](const Bench& b) {
         return "s1: The scene folder " + b.root +
                "/s1 lacks ground_truth.pfm and mask.png\n";
       },
       {"s2"}},
      {"a folder that cannot be read",
       [](Bench* b) { EXPECT_EQ(0, symlink("s3", (b->root + "/s3").c_str())); },
       folder,
       1,
       [](const Bench& b) {
         // The link s3 points to itself, so following it fails with the system's error for too
         // many links. An entry that cannot be looked into has to count as a failed scene, not as
         // something that is no folder.
         return "s3: Cannot read the scene folder: " + b.root +
                "/s3 (Too many levels of symbolic links)\n";
       },
       {"s1", "s2"}},
      {"no scene at all: a typo in --mask",
       nullptr,
       [](const Bench& b) {
         // No folder holds the misspelt name. If each scene merely failed, the run would look like
         // a benchmark of broken scenes, so the whole run is refused and the message names the
         // files that were looked for.
         return std::vector<std::string>{
             b.root,           "--reconstruction", "reconstruction.pfm",
             "--ground-truth", "ground_truth.pfm", "--mask",
             "mask.pgn"};
       },
       2,
       [](const Bench& b) {
         return "Cannot read the benchmark folder: " + b.root +
                " (no folder holds all of reconstruction.pfm, "
                "ground_truth.pfm and mask.pgn)\n";
       },
       {}},
      {"a manifest with no scene",
       [](Bench* b) {
         // Only the header is left, which is a well-formed table but has nothing to average.
         EXPECT_TRUE(WriteFile(b->manifest,
                               "scene\treconstruction\tground_truth\tmask\n"));
       },
       manifest,
       2,
       [](const Bench& b) {
         return "Cannot read the manifest: " + b.manifest +
                " (no scene after the header)\n";
       },
       {}},
      {"a scene whose name starts with #",
       [](Bench* b) { b->AddScene("#7"); },
       manifest,
       0,
       [](const Bench&) { return ""; },
       {"s1", "s2", "#7"}},
      {"a column twice",
       [](Bench* b) {
         // Both mask columns have a value in the row, so taking either one would be a silent
         // choice between m1 and m2.
         EXPECT_TRUE(WriteFile(
             b->manifest, "scene\treconstruction\tground_truth\tmask\tmask\n" +
                              std::string("s1\tr\tg\tm1\tm2\n")));
       },
       manifest,
       2,
       [](const Bench& b) {
         return "Cannot read the manifest: " + b.manifest +
                " (line 1: column \"mask\" appears twice)\n";
       },
       {}},
      {"a mask that marks no pixel 255",
       [](Bench* b) {
         // The mask is a valid image of the right size, 16 * 12 = 192 bytes, but holds 1 where 255
         // would mark a pixel. The scene is still evaluated, because its other block does not
         // depend on the mask.
         EXPECT_TRUE(WriteGrayPng(b->Path("s2", "mask.png"), 16, 12,
                                  std::vector<uint8_t>(16 * 12, 1)));
       },
       folder,
       0,
       // Its non-occluded block is left out of that block's mean, with
       // a line that says so.
       [](const Bench& b) {
         // These are warnings, so the exit status stays 0. The note under the table is listed
         // among the expected rows because TableRows returns a line without a tab whole.
         return "s2: Warning: the mask marks no pixel non-occluded (255): " +
                b.Path("s2", "mask.png") +
                " (it holds only the values 0 and 1; 255 marks a pixel)\n"
                "s2: Warning: the block non_occluded has no pixel and is "
                "left out of its weighted mean\n";
       },
       {"s1", "s2",
        "Note: the weighted mean leaves out 1 scene without a pixel in this "
        "block."}},
  });
}

// Puts a unix socket at `path`, in the place of a file.
void MakeSocket(const std::string& path) {
  // bind() refuses a path that exists already, so the old file has to go first. The result is not
  // checked, as there may be no file.
  unlink(path.c_str());
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // sun_path is a small fixed array, so a long scratch path might not fit. The strict comparison
  // leaves room for the terminating zero that the copy below includes with size() + 1.
  ASSERT_LT(path.size(), sizeof(address.sun_path));
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  EXPECT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address),
                    sizeof(address)));
  // The socket's name stays in the file system after the descriptor is closed, and that name is
  // all the tests need.
  close(listener);
}

// Replaces the file at `path` by a FIFO that nothing writes to.
void MakeFifo(const std::string& path) {
  // mkfifo() fails on a name that exists. When there is no such file, as with near.png, the failed
  // unlink does no harm.
  unlink(path.c_str());
  ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
}

// Opening a FIFO to read waits for a writer and reading /dev/zero never ends, so such an input
// could hold up the whole run. Each case turns one input of s2 into something of that kind and
// expects s2 to fail at once while s1 is still evaluated.
TEST(BatchTrustTest, AnInputThatIsNoRegularFileFailsItsSceneWithoutWaiting) {
  struct Case {
    // The strings below hold the tab that precedes the extra column, and are empty for a case
    // without one. Both scenes need a value there, but only the one of s2 names the replaced file.
    const char* name;
    // The columns after the mask's and their values for s1 and for s2.
    const char* more_columns;
    const char* s1_more;
    const char* s2_more;
    // Makes s2's file `file` (of the folder of s2) something else.
    const char* file;
    std::function<void(const std::string&)> replace;
    std::string reason;  // of s2's line, before PATH
  };
  const std::string map = "Cannot open or parse the reconstruction file: ";
  const Case kCases[] = {
      {"a FIFO as the reconstruction", "", "", "", "reconstruction.pfm",
       MakeFifo, map},
      {"a socket as the ground truth", "", "", "", "ground_truth.pfm",
       MakeSocket, "Cannot open or parse the ground truth file: "},
      {"a device as the mask", "", "", "", "mask.png",
       [](const std::string& path) {
         // The name is a link whose target is a device, so the kind of file has to be judged by
         // what the link leads to and not by the link itself.
         unlink(path.c_str());
         EXPECT_EQ(0, symlink("/dev/zero", path.c_str()));
       },
       "Cannot open or parse the non-occluded mask file: "},
      {"a FIFO as the mask", "", "", "", "mask.png", MakeFifo,
       "Cannot open or parse the non-occluded mask file: "},
      {"a FIFO as the non-occluded ground truth", "", "", "", "nocc.pfm",
       MakeFifo, "Cannot open or parse the non-occluded ground truth file: "},
      {"a FIFO as a region's mask", "\tregion:near", "\tmask.png", "\tnear.png",
       "near.png", MakeFifo,
       "Cannot open or parse the region near mask file: "},
      {"a FIFO as the run-time file", "\truntime", "\ttime.txt", "\ttime.txt",
       "time.txt", MakeFifo, "Cannot read the run time file: "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Bench bench;
    // The non-occluded ground truth is given in a column that takes the place of the mask's, so
    // this case needs another header and other values in the last column.
    const bool is_nocc = std::string(c.file) == "nocc.pfm";
    // The ordinary files are written before c.replace() runs. In the other order, writing to a
    // name that is already a FIFO would wait for a reader.
    ASSERT_TRUE(WriteFile(bench.Path("s1", "time.txt"), "1.5\n"));
    ASSERT_TRUE(WriteFile(bench.Path("s2", "time.txt"), "1.5\n"));
    ASSERT_TRUE(WriteFile(bench.Path("s2", "nocc.pfm"), ""));
    c.replace(bench.Path("s2", c.file));
    std::string text = std::string("scene\treconstruction\tground_truth\t") +
                       (is_nocc ? "non_occluded_ground_truth" : "mask") +
                       c.more_columns + "\n";
    for (const std::string name : {"s1", "s2"}) {
      // For the case of the non-occluded ground truth, s1 uses its ordinary ground truth in that
      // column so that it can be evaluated, and s2 the replaced file. In the other cases both name
      // their mask.
      const std::string last = !is_nocc       ? "mask.png"
                               : name == "s1" ? "ground_truth.pfm"
                                              : c.file;
      text += name + "\t" + bench.Path(name, "reconstruction.pfm") + "\t" +
              bench.Path(name, "ground_truth.pfm") + "\t" +
              bench.Path(name, last);
      const std::string more = name == "s1" ? c.s1_more : c.s2_more;
      // substr(1) drops the leading tab from the file name and the tab is then put before the full
      // path: "\tnear.png" becomes a tab and the path of near.png in the scene's folder.
      if (!more.empty()) text += "\t" + bench.Path(name, more.substr(1));
      text += "\n";
    }
    ASSERT_TRUE(WriteFile(bench.manifest, text));
    ProcessSetup setup;
    // Ends a run that does wait on its input, so that the test fails by its signal check instead
    // of hanging.
    setup.alarm_seconds = 120;
    const RunResult run = RunBatchToolWith(bench.Manifest(), setup);
    EXPECT_EQ(0, run.signal);
    EXPECT_EQ(1, run.exit_status);
    // This is all of standard error, so s1 may not have left a line there.
    EXPECT_EQ("s2: " + c.reason + bench.Path("s2", c.file) +
                  " (Error: Not a regular file.)\n",
              run.standard_error);
    EXPECT_EQ(std::vector<std::string>{"s1"}, TableRows(run.standard_output));
  }
}

// Names become the first field of table rows, so one that splits a row, or looks like the row of
// the means or like another scene's, would make the tables ambiguous. Such names refuse the run
// with status 2, in both the folder and the manifest form.
TEST(BatchTrustTest, RefusesSceneNamesThatBreakTheTables) {
  const auto add = [](const std::string& name) {
    // The name is captured by copy, since the returned function is called later by RunCases, when
    // the argument no longer exists.
    return [name](Bench* b) { b->AddScene(name); };
  };
  const auto folder = [](const Bench& b) { return b.Folder(); };
  const auto manifest = [](const Bench& b) { return b.Manifest(); };
  RunCases({
      {"a folder name with a tab",
       add("a\tb"),
       folder,
       2,
       [](const Bench& b) {
         // The message shows the tab as the four characters \x09, so the name does not break the
         // error line either.
         return "Cannot read the benchmark folder: " + b.root +
                " (folder name \"a\\x09b\" has a tab, line feed or carriage "
                "return)\n";
       },
       {}},
      {"a folder name with a line feed",
       add("a\nb"),
       folder,
       2,
       [](const Bench& b) {
         return "Cannot read the benchmark folder: " + b.root +
                " (folder name \"a\\x0ab\" has a tab, line feed or carriage "
                "return)\n";
       },
       {}},
      {"a folder named weighted mean",
       add("weighted mean"),
       folder,
       2,
       [](const Bench& b) {
         // TableRows and any other reader of the table would take the row of such a scene for the
         // mean.
         return "Cannot read the benchmark folder: " + b.root +
                " (a folder named \"weighted mean\" would pass for the "
                "means' row)\n";
       },
       {}},
      {"a scene named weighted mean",
       add("weighted mean"),
       manifest,
       2,
       [](const Bench& b) {
         return "Cannot read the manifest: " + b.manifest +
                " (line 4: scene name \"weighted mean\" is the name of the "
                "means' row)\n";
       },
       {}},
      // "e" with a combining acute accent (NFD), then the one character
      // (NFC): the rows would show one name twice.
      {"two spellings of one name in a manifest",
       [](Bench* b) {
         b->AddScene("cafe\xcc\x81");
         b->AddScene("caf\xc3\xa9");
       },
       manifest,
       2,
       [](const Bench& b) {
         return "Cannot read the manifest: " + b.manifest +
                " (line 5: scene \"caf\xc3\xa9\" appears twice (first on "
                "line 4 as scene \"cafe\xcc\x81\", one name in Unicode "
                "NFC))\n";
       },
       {}},
      {"two spellings of one name as folders",
       [](Bench* b) {
         // The folders are made in the opposite order to the manifest case, yet the message still
         // names the spelling with the combining accent first. Its "e" is a smaller byte than
         // \xc3, so the order follows the bytes of the names and not the order of creation.
         b->AddScene("caf\xc3\xa9");
         b->AddScene("cafe\xcc\x81");
       },
       folder,
       2,
       [](const Bench& b) {
         return "Cannot read the benchmark folder: " + b.root +
                " (folder names \"cafe\xcc\x81\" and \"caf\xc3\xa9\" are one "
                "name in Unicode NFC)\n";
       },
       {}},
  });
  // Methods are names of rows too.
  Bench bench;
  // Both methods use the same file, so only their names can be the reason for the refusal.
  const RunResult methods =
      RunBatchTool({bench.root, "--ground-truth", "ground_truth.pfm", "--mask",
                    "mask.png", "--method", "cafe\xcc\x81=reconstruction.pfm",
                    "--method", "caf\xc3\xa9=reconstruction.pfm"});
  EXPECT_EQ(2, methods.exit_status);
  EXPECT_EQ(
      "disparity-eval-batch: method \"caf\xc3\xa9\" is given twice (as "
      "\"cafe\xcc\x81\", one name in Unicode NFC)\n",
      FirstLine(methods.standard_error));
}

// Each case gives the text of a weights file and either the reason for refusing it or the weights
// that the JSON must then report. Values that would be changed by reading them, such as one that
// underflows to 0, are refused and not rounded.
TEST(BatchTrustTest, WeightsAreTakenAsWritten) {
  struct Case {
    const char* name;
    std::string weights;
    int exit_status;
    std::string reason;  // of the refusal, for exit status 2
    // In the order of the report's scenes, which is "#1", "s1", "s2". A scene the file does not
    // list has weight 1, so a file with only "#1" at 0 gives 0, 1, 1.
    std::vector<double> json_weights;
  };
  const Case kCases[] = {
      {"a # line is a scene's", "#1\t0\n", 0, "", {0, 1, 1}},
      {"a scene twice",
       "s1\t1\ns1\t2\n",
       2,
       "line 2: scene \"s1\" has a weight already (line 1)",
       {}},
      {"hexadecimal",
       "s1\t0x10\n",
       2,
       "line 1: weight \"0x10\" is not a plain decimal number such as 2, 0.5 "
       "or 1e-3",
       {}},
      {"too small to be told from 0",
       "s1\t1e-400\n",
       2,
       "line 1: weight \"1e-400\" is too small to be told from 0",
       {}},
      {"too large",
       "s1\t1e400\n",
       2,
       "line 1: weight \"1e400\" is too large",
       {}},
      {"two huge weights",
       "s1\t1.7e308\ns2\t1.7e308\n#1\t1.7e308\n",
       0,
       "",
       {1.7e308, 1.7e308, 1.7e308}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The scene "#1" lets a case tell a weight line that starts with # from a comment, which would
    // be skipped and leave the weight at 1.
    Bench bench({"#1", "s1", "s2"});
    const std::string weights = bench.scratch.File("weights.tsv");
    const std::string json = bench.scratch.File("results.json");
    ASSERT_TRUE(WriteFile(weights, c.weights));
    const RunResult run =
        RunBatchTool(bench.Folder({"--weights", weights, "--json", json}));
    EXPECT_EQ(c.exit_status, run.exit_status);
    if (c.exit_status == 2) {
      EXPECT_EQ("Cannot read the weights: " + weights + " (" + c.reason + ")\n",
                run.standard_error);
      // The weights are read before any output is written, so a refused file leaves no JSON
      // behind.
      EXPECT_FALSE(FileExists(json));
      continue;
    }
    EXPECT_EQ("", run.standard_error);
    const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
    for (size_t i = 0; i < c.json_weights.size(); ++i) {
      // The comparison is exact, so a weight has to come through the text file and the JSON
      // without a change in its last digit.
      EXPECT_EQ(c.json_weights[i], report["scenes"][i]["weight"].get<double>());
    }
    // The means of finite values are finite, whatever the weights.
    EXPECT_EQ(std::string::npos, run.standard_output.find("nan"));
    // Two weights of 1.7e308 already add up to 3.4e308, beyond the largest double of about
    // 1.8e308, so a plain sum of weights would be infinite and spoil the mean. A mean that is not
    // finite appears as null in the JSON, which is_number() catches.
    EXPECT_TRUE(report["weighted_mean"]["all"]["coverage"].is_number());
  }
}

// When only the images of a scene cannot be written, its numbers are still good. The test compares
// the tables with those of a run without images, and expects status 1 and the messages for the
// images besides.
TEST(BatchTrustTest, AFailedWriteKeepsTheNumbers) {
  struct Case {
    const char* name;
    // Prepares the visualization folder `v` of the benchmark.
    std::function<void(const Bench&, const std::string& v)> prepare;
    std::function<std::string(const std::string& v)> standard_error;
  };
  const Case kCases[] = {
      {"a file where a scene folder goes",
       [](const Bench&, const std::string& v) {
         // The visualization folder is made beforehand so that something can already stand at the
         // place of s2. Here that is a regular file, which cannot become a folder and must not be
         // removed.
         EXPECT_EQ(0, mkdir(v.c_str(), 0700));
         EXPECT_TRUE(WriteFile(v + "/s2", "mine"));
       },
       [](const std::string& v) {
         return "s2: Cannot create the visualization directory: " + v + "/s2\n";
       }},
      {"a scene folder that is a link elsewhere",
       [](const Bench& b, const std::string& v) {
         EXPECT_EQ(0, mkdir(v.c_str(), 0700));
         EXPECT_EQ(0, mkdir(b.scratch.File("elsewhere").c_str(), 0700));
         // The link leads to a real folder in which images could be written, so they fail only if
         // the tool refuses to go through the link.
         EXPECT_EQ(0, symlink(b.scratch.File("elsewhere").c_str(),
                              (v + "/s2").c_str()));
       },
       [](const std::string& v) {
         std::string lines;
         // The folder exists in this case, so each of the seven images is tried and reported on
         // its own line, in this order.
         for (const char* image : {"reconstruction.png", "bad_0_5.png",
                                   "bad_1_0.png", "bad_2_0.png", "bad_4_0.png",
                                   "abs_errors.png", "sgn_errors.png"}) {
           lines += "s2: Cannot write the visualization image: " + v + "/s2/" +
                    image + "\n";
         }
         return lines;
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Bench bench;
    const std::string v = bench.scratch.File("v");
    const std::string json = bench.scratch.File("results.json");
    c.prepare(bench, v);
    // Gives the tables to expect: the same benchmark, run without any image.
    const RunResult plain = RunBatchTool(bench.Manifest());
    const RunResult run = RunBatchTool(
        bench.Manifest({"--visualizations", v, "--training", "--json", json}));
    EXPECT_EQ(1, run.exit_status);
    EXPECT_EQ(c.standard_error(v), run.standard_error);
    EXPECT_EQ(plain.standard_output, run.standard_output);
    const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
    // Index 1 is s2. It counts as evaluated although its images failed, so its numbers stay in the
    // report and in the means.
    EXPECT_TRUE(report["scenes"][1]["evaluated"].get<bool>());
    // The failure of one scene's folder does not keep the other scene from getting its seven
    // images.
    EXPECT_EQ(7u, ListDirectory(v + "/s1").size());
  }
  Bench bench;
  EXPECT_TRUE(ListDirectory(bench.scratch.File("elsewhere")).empty());
}

// An image written by opening its name would go through a link and overwrite whatever that link
// points to. The test places such a link in advance and expects the target to keep its text and
// the name to hold a PNG afterwards.
TEST(BatchTrustTest, ALinkAtAnImageNameIsReplacedNotFollowed) {
  Bench bench;
  const std::string report = bench.scratch.File("report");
  const std::string target = bench.scratch.File("target");
  ASSERT_TRUE(WriteFile(target, "precious"));
  ASSERT_EQ(0, mkdir(report.c_str(), 0700));
  ASSERT_EQ(0, mkdir((report + "/s1").c_str(), 0700));
  ASSERT_EQ(
      0, symlink(target.c_str(), (report + "/s1/reconstruction.png").c_str()));
  // The folders report and s1 exist already with the link in them; reusing them is no failure, so
  // the status is 0.
  const RunResult run = RunBatchTool(bench.Manifest({"--report", report}));
  EXPECT_EQ(0, run.exit_status) << run.standard_error;
  EXPECT_EQ("precious", ReadFile(target));
  DecodedPng png;
  EXPECT_TRUE(DecodePng(report + "/s1/reconstruction.png", &png));
}

// A file name may have at most 255 bytes on the usual Linux file systems, so the folder of this
// scene's images could not be made. That is known from the manifest alone, so the run is refused
// before it evaluates a scene or makes the visualization folder.
TEST(BatchTrustTest, ANameTooLongForAFolderIsRefusedFirst) {
  // No folder of this name can be made; the scene's files are s1's.
  const std::string long_name(256, 'a');
  Bench bench({"s1"});
  ASSERT_TRUE(
      WriteFile(bench.manifest, "scene\treconstruction\tground_truth\tmask\n" +
                                    long_name +
                                    "\ts1/reconstruction.pfm\t"
                                    "s1/ground_truth.pfm\ts1/mask.png\n"));
  const std::string v = bench.scratch.File("v");
  const RunResult run = RunBatchTool(bench.Manifest({"--visualizations", v}));
  EXPECT_EQ(2, run.exit_status);
  EXPECT_EQ("", run.standard_output);
  EXPECT_EQ(
      "A scene name longer than 255 bytes cannot be a folder of images: " +
          long_name + "\n",
      run.standard_error);
  EXPECT_FALSE(FileExists(v));
  // Without images the name is only a row.
  const RunResult plain = RunBatchTool(bench.Manifest());
  EXPECT_EQ(0, plain.exit_status);
  EXPECT_EQ(std::vector<std::string>{long_name},
            TableRows(plain.standard_output));
}

// Each case names an output that is also an input or another output, mostly through a different
// spelling or link. Comparing the paths as text would miss these, so the files have to be
// identified by what the names lead to. The run must end with status 2 and leave the inputs as
// they were.
TEST(BatchTrustTest, RefusesOutputsOverInputsBeforeAnySceneIsEvaluated) {
  struct Case {
    const char* name;
    // Arguments, given the benchmark; may make links it needs.
    std::function<std::vector<std::string>(const Bench&)> arguments;
    std::function<std::string(const Bench&)> message;
  };
  const Case kCases[] = {
      {"--json and --csv one file by two spellings",
       [](const Bench& b) {
         // The link "here" leads back to the scratch folder, so here/r.json and r.json are one
         // file. Neither exists yet, so they can only be recognised through their folders.
         EXPECT_EQ(0, symlink(b.scratch.path().c_str(),
                              b.scratch.File("here").c_str()));
         return b.Manifest({"--json", b.scratch.File("r.json"), "--csv",
                            b.scratch.File("here/r.json")});
       },
       [](const Bench& b) {
         return "The JSON file and the CSV file are one file: " +
                b.scratch.File("r.json") + " and " +
                b.scratch.File("here/r.json");
       }},
      {"--csv an input map",
       [](const Bench& b) {
         // The path goes into s2 and back out to s1, which gives an input another spelling without
         // any link.
         return b.Manifest({"--csv", b.root + "/s2/../s1/reconstruction.pfm"});
       },
       [](const Bench& b) {
         return "The CSV file would replace the reconstruction of scene s1: " +
                b.root + "/s2/../s1/reconstruction.pfm is " +
                b.Path("s1", "reconstruction.pfm");
       }},
      {"--json the manifest",
       [](const Bench& b) {
         return b.Manifest({"--json", b.root + "/./manifest.tsv"});
       },
       [](const Bench& b) {
         return "The JSON file would replace the manifest: " + b.root +
                "/./manifest.tsv is " + b.manifest;
       }},
      {"--csv another name of a mask",
       [](const Bench& b) {
         // A hard link is a second name of the same file, and no resolving of paths leads from one
         // name to the other. Only the identity of the file itself shows that hard.csv is the
         // mask.
         EXPECT_EQ(0, link(b.Path("s2", "mask.png").c_str(),
                           b.scratch.File("hard.csv").c_str()));
         return b.Manifest({"--csv", b.scratch.File("hard.csv")});
       },
       [](const Bench& b) {
         return "The CSV file would replace the mask of scene s2: " +
                b.scratch.File("hard.csv") + " is " + b.Path("s2", "mask.png");
       }},
      {"--visualizations ROOT with a mask named reconstruction.png",
       [](const Bench& b) {
         // The masks get the name under which the tool writes an image. With ROOT as the
         // visualization folder, the image of each scene would land on its own mask.
         for (const std::string& name : b.names) {
           EXPECT_EQ(0, rename(b.Path(name, "mask.png").c_str(),
                               b.Path(name, "reconstruction.png").c_str()));
         }
         return std::vector<std::string>{b.root,
                                         "--reconstruction",
                                         "r.pfm",
                                         "--ground-truth",
                                         "ground_truth.pfm",
                                         "--mask",
                                         "reconstruction.png",
                                         "--visualizations",
                                         b.root};
       },
       [](const Bench& b) {
         return "An image of scene s1 would replace the mask of scene s1: " +
                b.Path("s1", "reconstruction.png") + " is " +
                b.Path("s1", "reconstruction.png");
       }},
      {"--visualizations ROOT with a region's mask named bad_2_0.png",
       [](const Bench& b) {
         for (const std::string& name : b.names) {
           // The region's mask bears the name of an error image. Such images are written only with
           // --training, which is why the arguments include it.
           EXPECT_TRUE(WriteFile(b.Path(name, "bad_2_0.png"),
                                 ReadFile(b.Path(name, "mask.png"))));
         }
         return b.Folder({"--region", "inner=bad_2_0.png", "--visualizations",
                          b.root, "--training"});
       },
       [](const Bench& b) {
         return "An image of scene s1 would replace the mask of region inner "
                "of scene s1: " +
                b.Path("s1", "bad_2_0.png") + " is " +
                b.Path("s1", "bad_2_0.png");
       }},
      {"--csv a run-time file",
       [](const Bench& b) {
         for (const std::string& name : b.names) {
           // The run-time files have to exist in both folders, or the scenes would fail for
           // lacking them.
           EXPECT_TRUE(WriteFile(b.Path(name, "time.txt"), "1.5\n"));
         }
         return b.Folder(
             {"--runtime", "time.txt", "--csv", b.root + "/s2/../s2/time.txt"});
       },
       [](const Bench& b) {
         return "The CSV file would replace the run-time file of scene s2: " +
                b.root + "/s2/../s2/time.txt is " + b.Path("s2", "time.txt");
       }},
      {"--report over a ground truth named ground_truth.png",
       [](const Bench& b) {
         // The report folder is the benchmark's root by way of a link, so the report's
         // ground_truth.png would fall on the input of that name.
         EXPECT_EQ(0, symlink(b.root.c_str(), b.scratch.File("rep").c_str()));
         return std::vector<std::string>{
             b.root,           "--reconstruction", "reconstruction.pfm",
             "--ground-truth", "ground_truth.png", "--mask",
             "mask.png",       "--report",         b.scratch.File("rep")};
       },
       [](const Bench& b) {
         return "An image of scene s1 would replace the ground truth of scene "
                "s1: " +
                b.scratch.File("rep") + "/s1/ground_truth.png is " +
                b.Path("s1", "ground_truth.png");
       }},
      {"--json the ground truth of a folder that lacks its reconstruction",
       [](const Bench& b) {
         // s2 can no longer be evaluated, but the files it does have are still the user's inputs.
         // The check therefore has to cover scenes that are going to fail.
         EXPECT_EQ(0, unlink(b.Path("s2", "reconstruction.pfm").c_str()));
         return b.Folder({"--json", b.Path("s2", "ground_truth.pfm")});
       },
       [](const Bench& b) {
         return "The JSON file would replace the ground truth of scene s2: " +
                b.Path("s2", "ground_truth.pfm") + " is " +
                b.Path("s2", "ground_truth.pfm");
       }},
      {"--csv the mask of a folder that lacks a region's mask",
       [](const Bench& b) {
         // Only s1 gets the region's mask, so s2 lacks a file and fails; its ordinary mask must be
         // protected all the same.
         EXPECT_TRUE(WriteFile(b.Path("s1", "inner.png"),
                               ReadFile(b.Path("s1", "mask.png"))));
         return b.Folder({"--region", "inner=inner.png", "--csv",
                          b.Path("s2", "mask.png")});
       },
       [](const Bench& b) {
         return "The CSV file would replace the mask of scene s2: " +
                b.Path("s2", "mask.png") + " is " + b.Path("s2", "mask.png");
       }},
      {"--json through a dangling link into the report folder",
       [](const Bench& b) {
         EXPECT_EQ(0, mkdir(b.scratch.File("x").c_str(), 0700));
         // The target is relative to the folder x of the link, so x/l leads to rep beside x. That
         // folder does not exist before the run, yet x/l/s1/bad_2_0.png is the very image the
         // report is going to write as rep/s1/bad_2_0.png.
         EXPECT_EQ(0, symlink("../rep", b.scratch.File("x/l").c_str()));
         return b.Manifest({"--report", b.scratch.File("rep"), "--json",
                            b.scratch.File("x/l/s1/bad_2_0.png")});
       },
       [](const Bench& b) {
         return "The JSON file and an image of scene s1 are one file: " +
                b.scratch.File("x/l/s1/bad_2_0.png") + " and " +
                b.scratch.File("rep") + "/s1/bad_2_0.png";
       }},
      {"a method named as the comparison image",
       [](const Bench& b) {
         // With several methods each one gets a folder inside the scene's folder, named after it.
         // This name is also that of an image the report puts there, so a folder and a file would
         // claim one place.
         return std::vector<std::string>{b.root,
                                         "--method",
                                         "comparison.png=reconstruction.pfm",
                                         "--method",
                                         "b=r.pfm",
                                         "--ground-truth",
                                         "ground_truth.pfm",
                                         "--mask",
                                         "mask.png",
                                         "--report",
                                         b.scratch.File("rep")};
       },
       [](const Bench& b) {
         return "The folder of method comparison.png of scene s1 and an image "
                "of scene s1 are one file: " +
                b.scratch.File("rep") + "/s1/comparison.png and " +
                b.scratch.File("rep") + "/s1/comparison.png";
       }},
      {"--json the report page",
       [](const Bench& b) {
         // The page is an output that no option names by itself, as it follows from the report
         // folder. It has to take part in the comparison like the others.
         return b.Manifest({"--report", b.scratch.File("rep"), "--json",
                            b.scratch.File("rep/index.html")});
       },
       [](const Bench& b) {
         return "The JSON file and the report page are one file: " +
                b.scratch.File("rep/index.html") + " and " +
                b.scratch.File("rep") + "/index.html";
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Bench bench;
    // The report case needs its ground truth under that name.
    for (const std::string& name : bench.names) {
      // These are hard links, which add names to the same files. They are made before
      // c.arguments() is called, because cases refer to ground_truth.png and r.pfm.
      ASSERT_EQ(0, link(bench.Path(name, "ground_truth.pfm").c_str(),
                        bench.Path(name, "ground_truth.png").c_str()));
      ASSERT_EQ(0, link(bench.Path(name, "reconstruction.pfm").c_str(),
                        bench.Path(name, "r.pfm").c_str()));
    }
    // The contents are read before c.arguments(), which may rename the masks; the bytes are
    // compared again after the run.
    const std::string manifest = ReadFile(bench.manifest);
    const std::string map = ReadFile(bench.Path("s1", "reconstruction.pfm"));
    const std::string mask = ReadFile(bench.Path("s2", "mask.png"));
    // Called once and kept, since the function also makes links and renames files, which would
    // fail if repeated.
    const std::vector<std::string> arguments = c.arguments(bench);
    const RunResult run = RunBatchTool(arguments);
    EXPECT_EQ(2, run.exit_status);
    EXPECT_EQ("", run.standard_output);
    EXPECT_EQ(c.message(bench) + "\n", run.standard_error);
    EXPECT_EQ(manifest, ReadFile(bench.manifest));
    EXPECT_EQ(map, ReadFile(bench.Path("s1", "reconstruction.pfm")));
    // The refusal has to come before the first output is begun, so neither the JSON nor the report
    // page may exist.
    EXPECT_FALSE(FileExists(bench.scratch.File("r.json")));
    EXPECT_FALSE(FileExists(bench.scratch.File("rep/index.html")));
    // The renamed masks are the ones the image case would have replaced.
    if (FileExists(bench.Path("s2", "mask.png"))) {
      EXPECT_EQ(mask, ReadFile(bench.Path("s2", "mask.png")));
    } else {
      EXPECT_EQ(mask, ReadFile(bench.Path("s2", "reconstruction.png")));
    }
  }
}

// Covers outputs that reach a file through the run's own streams, or that lead into folders such
// as /dev, /proc and /sys. Each case is refused with status 2 and leaves nothing behind.
TEST(BatchTrustTest, NoOutputReplacesAStreamOrAFileOfTheSystem) {
  struct Case {
    const char* name;
    // Prepares the case and gives its arguments and the run's setup.
    std::function<std::vector<std::string>(const Bench&, ProcessSetup*)>
        prepare;
    std::function<std::string(const Bench&)> message;
  };
  const Case kCases[] = {
      {"--manifest - from the manifest file, and --json that file",
       [](const Bench& b, ProcessSetup* setup) {
         // The manifest is given as "-", so the tool never sees its path. That the JSON would
         // replace it can be told only by comparing the output with the file open as standard
         // input.
         setup->standard_input = b.manifest;
         return std::vector<std::string>{"--manifest", "-", "--json",
                                         b.manifest};
       },
       [](const Bench& b) {
         return "The JSON file would replace the manifest: " + b.manifest +
                " is standard input";
       }},
      {"--csv the file standard output goes to",
       [](const Bench& b, ProcessSetup* setup) {
         // The results are redirected into this file, so a CSV written to it would mix with the
         // tables or replace them. The "./" makes its spelling differ from the redirected one.
         setup->standard_output = b.scratch.File("out.txt");
         EXPECT_TRUE(WriteFile(setup->standard_output, ""));
         return b.Manifest({"--csv", b.scratch.File("./out.txt")});
       },
       [](const Bench& b) {
         return "The CSV file would replace standard output: " +
                b.scratch.File("./out.txt") + " is standard output";
       }},
      {"--json a link to /dev/stdout",
       [](const Bench& b, ProcessSetup*) {
         // The link itself lies in the scratch folder, so the place it leads to has to be judged,
         // not the place where it stands.
         EXPECT_EQ(0,
                   symlink("/dev/stdout", b.scratch.File("out.json").c_str()));
         return b.Manifest({"--json", b.scratch.File("out.json")});
       },
       [](const Bench& b) {
         return "The JSON file would be written into a folder of the system: " +
                b.scratch.File("out.json");
       }},
      {"--csv a descriptor's name in /proc",
       [](const Bench& b, ProcessSetup*) {
         // This name stands for whatever the run has open as descriptor 1, its standard output.
         return b.Manifest({"--csv", "/proc/self/fd/1"});
       },
       [](const Bench&) {
         return std::string(
             "The CSV file would be written into a folder of the system: "
             "/proc/self/fd/1");
       }},
      {"--report a folder below /sys",
       [](const Bench& b, ProcessSetup*) {
         // The page's path is derived from the folder, which is why the message names
         // /sys/report/index.html although only the folder was given.
         return b.Manifest({"--report", "/sys/report"});
       },
       [](const Bench&) {
         return std::string(
             "The report page would be written into a folder of the system: "
             "/sys/report/index.html");
       }},
      // (Not /dev: a tool without the check, as root, would make folders
      // there.)
      {"--visualizations a link to /proc",
       [](const Bench& b, ProcessSetup*) {
         EXPECT_EQ(0, symlink("/proc", b.scratch.File("v").c_str()));
         return b.Manifest({"--visualizations", b.scratch.File("v")});
       },
       [](const Bench& b) {
         return "The images would be written into a folder of the system: " +
                b.scratch.File("v");
       }},
      {"--json a link to a folder",
       [](const Bench& b, ProcessSetup*) {
         // Replacing the name would remove a link to a folder, so an output is accepted only where
         // nothing or a regular file stands.
         EXPECT_EQ(0,
                   symlink(b.root.c_str(), b.scratch.File("r.json").c_str()));
         return b.Manifest({"--json", b.scratch.File("r.json")});
       },
       [](const Bench& b) {
         return "The JSON file would replace what is no regular file: " +
                b.scratch.File("r.json");
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Bench bench;
    const std::string manifest = ReadFile(bench.manifest);
    ProcessSetup setup;
    // Fills in the setup and makes the links and files of the case, so it has to come before the
    // run and before the setup is looked at.
    const std::vector<std::string> arguments = c.prepare(bench, &setup);
    const RunResult run = RunBatchToolWith(arguments, setup);
    EXPECT_EQ(2, run.exit_status);
    EXPECT_EQ(c.message(bench) + "\n", run.standard_error);
    EXPECT_EQ("", run.standard_output);
    EXPECT_EQ(manifest, ReadFile(bench.manifest));
    // With standard output redirected, the run's results would be in this file, so the file has to
    // be as empty as the captured text above.
    if (!setup.standard_output.empty()) {
      EXPECT_EQ("", ReadFile(setup.standard_output));
    }
    // Nothing was written: no JSON, CSV or folder of images.
    for (const char* name : {"r.json", "v", "out.json"}) {
      const std::string path = bench.scratch.File(name);
      struct stat status;
      // lstat() looks at the name itself. It may be absent, or still be the link that the case
      // made; a regular file or a folder there would have been written by the run.
      EXPECT_TRUE(lstat(path.c_str(), &status) != 0 || S_ISLNK(status.st_mode))
          << name;
    }
  }
}

// The tool guards each output by a lock on a hidden file beside it. The test takes that lock
// first, expects the run to give up with status 1, and then repeats the same run after letting go
// of the lock.
TEST(BatchTrustTest, AnOutputThatAnotherRunWritesIsRefusedAtTheStart) {
  struct Case {
    const char* name;
    const char* option;
    const char* output;  // in the scratch folder
    const char* role;
  };
  const Case kCases[] = {
      {"the JSON file", "--json", "results.json", "The JSON file"},
      {"the CSV file", "--csv", "results.csv", "The CSV file"},
      {"the report folder", "--report", "report", "The report folder"},
      {"the visualization folder", "--visualizations", "images",
       "The visualization folder"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Bench bench;
    const std::string output = bench.scratch.File(c.output);
    // The lock file's name is the output's with a dot before and ".lock" after it, for example
    // .results.json.lock beside results.json.
    const std::string lock =
        bench.scratch.File(std::string(".") + c.output + ".lock");
    // The other run holds the lock on the file it made beside the output.
    const int other = open(lock.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    // A flock() lock belongs to this opening of the file, so the tool, which opens the file
    // itself, meets it as a foreign lock. LOCK_NB makes the test fail instead of wait if the lock
    // is taken.
    ASSERT_EQ(0, flock(other, LOCK_EX | LOCK_NB));
    const RunResult refused = RunBatchTool(bench.Manifest({c.option, output}));
    EXPECT_EQ(1, refused.exit_status);
    EXPECT_EQ(std::string(c.role) +
                  " is being written by another run: " + output + "\n",
              refused.standard_error);
    EXPECT_EQ("", refused.standard_output);
    EXPECT_FALSE(FileExists(output + "/index.html"));
    // Holds for all four outputs: a file must not exist, and a folder may exist only if it is
    // empty.
    EXPECT_TRUE(!FileExists(output) || ListDirectory(output).empty());
    // Once that run is over, the lock file it leaves holds nobody back.
    close(other);
    const RunResult run = RunBatchTool(bench.Manifest({c.option, output}));
    EXPECT_EQ(0, run.exit_status) << run.standard_error;
    EXPECT_TRUE(FileExists(output));
    EXPECT_EQ("", ReadFile(lock));
  }
}

TEST(BatchTrustTest, AFolderSwappedForALinkDuringTheRunTakesNoImage) {
  // Two methods, so each image goes two folders below the visualization
  // folder. The run stops at its first image, once that image's folders
  // are open; the scene's folder is then swapped for a link to a folder
  // outside, which holds a method's folder for the images to fall into.
  Bench bench;
  const std::string v = bench.scratch.File("v");
  const std::string outside = bench.scratch.File("outside");
  const std::string moved = bench.scratch.File("moved");
  const std::string fifo = bench.scratch.File("pause");
  ASSERT_EQ(0, mkdir(outside.c_str(), 0700));
  // The folders a and b are there on purpose. Without them, images sent through the link would
  // fail for want of a folder, and the test would pass for the wrong reason.
  ASSERT_EQ(0, mkdir((outside + "/a").c_str(), 0700));
  ASSERT_EQ(0, mkdir((outside + "/b").c_str(), 0700));
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  const std::vector<std::string> arguments = {bench.root,
                                              "--method",
                                              "a=reconstruction.pfm",
                                              "--method",
                                              "b=reconstruction.pfm",
                                              "--ground-truth",
                                              "ground_truth.pfm",
                                              "--mask",
                                              "mask.png",
                                              "--jobs",
                                              "1",
                                              "--visualizations",
                                              v};
  ProcessSetup setup;
  // The variable names a FIFO at which the tool pauses. This holds the run at a known point, so
  // the swap does not depend on timing.
  setup.environment = {std::string(kPauseFifoVariable) + "=" + fifo};
  setup.alarm_seconds = 120;
  const std::vector<std::string> command =
      WrappedCommand(DISPARITY_EVAL_BATCH_BINARY, arguments);
  StartedProcess process;
  // Started and not awaited, because the folder has to be swapped while the process is running.
  // FinishProcess collects it below.
  ASSERT_TRUE(StartProcess(command[0], {command.begin() + 1, command.end()},
                           setup, &process));
  const int pause = OpenFifoOnceRead(fifo, process.pid);
  // Only an EXPECT, so that the test goes on to FinishProcess and does not leave the process
  // behind.
  EXPECT_GE(pause, 0) << "the run never paused";
  if (pause >= 0) {
    // The rename keeps the folder that the run has open, only under another name, and the link
    // then takes its old place.
    EXPECT_EQ(0, rename((v + "/s1").c_str(), moved.c_str()));
    EXPECT_EQ(0, symlink(outside.c_str(), (v + "/s1").c_str()));
    // Lets the run go on, so it has to come after both steps of the swap.
    close(pause);
  }
  const RunResult run = FinishProcess(&process);
  EXPECT_EQ(1, run.exit_status);
  // Method a had its folder open before the swap, so it fails at the image; method b still had to
  // make its folder and fails there, at the link. One job keeps this order fixed.
  EXPECT_EQ("s1 (a): Cannot write the visualization image: " + v +
                "/s1/a/reconstruction.png\n"
                "s1 (b): Cannot create the visualization directory: " +
                v + "/s1/b\n",
            run.standard_error);
  EXPECT_TRUE(ListDirectory(outside + "/a").empty());
  EXPECT_TRUE(ListDirectory(outside + "/b").empty());
  // The folder that was moved away gets nothing either: the image is given up, not finished in a
  // folder that is no longer the one asked for.
  EXPECT_TRUE(ListDirectory(moved + "/a").empty());
  // The swap of one scene's folder leaves the other scene as it was. Without --training the
  // reconstruction is the only image.
  EXPECT_EQ(std::vector<std::string>{"reconstruction.png"},
            ListDirectory(v + "/s2/a"));
  EXPECT_EQ(std::vector<std::string>{"reconstruction.png"},
            ListDirectory(v + "/s2/b"));
}

TEST(BatchTrustTest, RefusesEmptyOptionValues) {
  Bench bench;
  for (const char* option : {"--json", "--csv", "--report", "--visualizations",
                             "--weights", "--mask", "--jobs", "--max-pixels"}) {
    SCOPED_TRACE(option);
    // --weights and --mask are tried with the folder form and the others with the manifest form.
    // The folder form already gives a mask, so the empty one is a second value and still has to be
    // refused as empty.
    std::vector<std::string> arguments =
        std::string(option) == "--weights" || std::string(option) == "--mask"
            ? bench.Folder()
            : bench.Manifest();
    arguments.push_back(option);
    arguments.push_back("");
    const RunResult run = RunBatchTool(arguments);
    EXPECT_EQ(2, run.exit_status);
    EXPECT_EQ("", run.standard_output);
    EXPECT_EQ(
        std::string("disparity-eval-batch: empty value for ") + option + "\n",
        FirstLine(run.standard_error));
  }
  // The form with "=" can hold an empty value as well, and gets the same message.
  const RunResult run = RunBatchTool({"--manifest="});
  EXPECT_EQ(2, run.exit_status);
  EXPECT_EQ("disparity-eval-batch: empty value for --manifest\n",
            FirstLine(run.standard_error));
}

// Starts with an older JSON and an older report page in place, then runs with a limit on the size
// of a file so that some writes succeed and others fail. An old file may be replaced only by a
// whole new one.
TEST(BatchTrustTest, AFullDiskKeepsTheGoodFiles) {
  Bench bench;
  const std::string json = bench.scratch.File("results.json");
  const std::string csv = bench.scratch.File("results.csv");
  const std::string report = bench.scratch.File("report");
  ASSERT_TRUE(WriteFile(json, "{\"old\": true}\n"));
  ASSERT_EQ(0, mkdir(report.c_str(), 0700));
  ASSERT_TRUE(WriteFile(report + "/index.html", "<p>the last run</p>"));
  ProcessSetup setup;
  // The CSV (about 900 bytes) and every image (at most about 600) fit in
  // 2000 bytes; the JSON (about 2700) and the page do not, as on a disk
  // that fills up.
  setup.file_size_limit = 2000;
  const RunResult run = RunBatchToolWith(
      bench.Manifest({"--json", json, "--csv", csv, "--report", report}),
      setup);
  EXPECT_EQ(1, run.exit_status);
  // Both failures are reported, so the first does not end the run before the others are tried.
  EXPECT_EQ("Cannot write the JSON file: " + json +
                "\n"
                "Cannot write the report: " +
                report + "/index.html\n",
            run.standard_error);
  // The tables are compared with those of a run without the limit, as a failed file must not
  // change or suppress them.
  EXPECT_EQ(RunBatchTool(bench.Manifest()).standard_output,
            run.standard_output);
  // The old JSON stands with its old text, so the failed write did not truncate it.
  EXPECT_EQ("{\"old\": true}\n", ReadFile(json));
  EXPECT_NE("", ReadFile(csv));
  // The old page went before the first image was replaced; none stands.
  EXPECT_EQ((std::vector<std::string>{"s1", "s2"}), ListDirectory(report));
  // Every image of the table, and no thumbnail of so small a scene.
  EXPECT_EQ(static_cast<size_t>(kSceneImageCount),
            ListDirectory(report + "/s1").size());
  // What the failed writes had begun has been removed again, so no hidden file stays in the folder
  // of the outputs.
  EXPECT_TRUE(HiddenFiles(bench.scratch.path()).empty());
}

// Runs a report in which the first scene is small and the second large, and sends the signal while
// the second is at work. What remains must be whole images and no page.
TEST(BatchTrustTest, ASignalEndsTheRunWithNothingHalfWritten) {
  for (const int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number);
    Bench bench({"s1"});
    // The second scene is large enough that its images take a good while
    // after the first scene's are all written; the signal comes at that
    // point. (A FIFO cannot hold the run there: the batch tool refuses
    // every input that is not a regular file without waiting on it.)
    const std::string s2 = bench.root + "/s2";
    // The second scene is made by hand, since AddScene makes 16 x 12 maps only; this one has 1200
    // * 900 = 1080000 pixels. Its name is then added so that WriteManifest gives it a row.
    ASSERT_EQ(0, mkdir(s2.c_str(), 0700));
    ASSERT_TRUE(WriteSyntheticScene(MakeSyntheticScene(1200, 900, 7), s2));
    bench.names.push_back("s2");
    bench.WriteManifest();
    const std::string report = bench.scratch.File("report");
    ASSERT_EQ(0, mkdir(report.c_str(), 0700));
    // An older page, which would no longer match once the first image is replaced, so the run has
    // to have removed it by the time of the signal.
    ASSERT_TRUE(WriteFile(report + "/index.html", "<p>the last run</p>"));
    const std::vector<std::string> command =
        WrappedCommand(DISPARITY_EVAL_BATCH_BINARY,
                       bench.Manifest({"--report", report, "--jobs", "1"}));
    const auto is_first_scene_written = [&] {
      // Checked first, because the folder does not exist until the first scene's images are begun.
      if (!FileExists(report + "/s1")) return false;
      const std::vector<std::string> names = ListDirectory(report + "/s1");
      // The full number of images and no hidden file beside them mean that the scene is finished;
      // a hidden file would be an image still being written.
      return names.size() == static_cast<size_t>(kSceneImageCount) &&
             HiddenFiles(report + "/s1").empty();
    };
    const RunResult run =
        RunUntil(command, is_first_scene_written, signal_number);
    // The run has to end by the signal itself and not by an exit status, so that a shell or a
    // server sees that it was interrupted.
    EXPECT_EQ(signal_number, run.signal);
    EXPECT_EQ("", run.standard_output);
    // No page that its images do not match, and no image half-written.
    EXPECT_FALSE(FileExists(report + "/index.html"));
    // Covers whatever folders exist, that of the second scene included if it was begun. Each image
    // found must decode, while some may be absent.
    for (const std::string& scene : ListDirectory(report)) {
      SCOPED_TRACE(scene);
      EXPECT_TRUE(HiddenFiles(report + "/" + scene).empty());
      for (const std::string& image : ListDirectory(report + "/" + scene)) {
        DecodedPng png;
        EXPECT_TRUE(DecodePng(report + "/" + scene + "/" + image, &png))
            << image;
      }
    }
    EXPECT_EQ(static_cast<size_t>(kSceneImageCount),
              ListDirectory(report + "/s1").size());
  }
}

// Goes through the ways of failing standard output that the helper offers and checks a normal run
// and --help in each. A run whose results could not be printed must not end with status 0.
TEST(BatchTrustTest, AFailedStandardOutputIsReported) {
  Bench bench;
  const std::string json = bench.scratch.File("results.json");
  for (const FailingOutput& output : FailingOutputs()) {
    SCOPED_TRACE(output.name);
    // One job: no thread of its own to show in a wrapper's report when the
    // signal ends the run.
    const RunResult run = RunBatchToolWith(
        bench.Manifest({"--json", json, "--jobs", "1"}), output.setup);
    const RunResult help = RunBatchToolWith({"--help"}, output.setup);
    if (output.is_ended_by_sigpipe) {
      // As a shell pipeline expects; no silent success either.
      EXPECT_EQ(SIGPIPE, run.signal);
      EXPECT_EQ(SIGPIPE, help.signal);
      // Ended by the signal, the run has no exit status or message to compare.
      continue;
    }
    EXPECT_EQ(1, run.exit_status);
    EXPECT_EQ(kStandardOutputFailed, run.standard_error);
    EXPECT_EQ(1, help.exit_status);
    EXPECT_EQ(kStandardOutputFailed, help.standard_error);
  }
  // The JSON is still written when only standard output fails.
  EXPECT_TRUE(FileExists(json));
}

// The stack limit makes each new thread fail, which shows how many the tool starts. One scene
// needs no second thread even with eight jobs, while two scenes with two jobs do.
TEST(BatchTrustTest, ThreadsAreBoundedAndTheirFailureReported) {
  if (IsToolWrapped()) GTEST_SKIP() << "the wrapper makes threads its own way";
  // With that stack limit, every thread beyond the first fails to start.
  ProcessSetup setup;
  setup.stack_limit = kHugeStack;
  Bench one({"s1"});
  const RunResult single_scene =
      RunBatchToolWith(one.Manifest({"--jobs", "8"}), setup);
  EXPECT_EQ(0, single_scene.exit_status) << single_scene.standard_error;
  EXPECT_EQ((std::vector<std::string>{"s1"}),
            TableRows(single_scene.standard_output));
  Bench two;
  const RunResult run = RunBatchToolWith(two.Manifest({"--jobs", "2"}), setup);
  EXPECT_EQ(0, run.signal);
  // Status 3 is used for a lack of resources, which concerns the run and not one scene. No table
  // is printed, since it could not tell which scenes are missing.
  EXPECT_EQ(3, run.exit_status);
  EXPECT_EQ("", run.standard_output);
  EXPECT_EQ(kOutOfMemory, run.standard_error);
}

// Combines several failures in one run. A failed scene, a full output and an unwritable file each
// give 1, so together they stay 1, whereas the thread that cannot start raises the status to 3.
TEST(BatchTrustTest, TheExitStatusIsTheHighestFailure) {
  struct Case {
    const char* name;
    ProcessSetup setup;
    std::vector<std::string> more;
    int exit_status;
  };
  ProcessSetup huge_stack;
  huge_stack.stack_limit = kHugeStack;
  ProcessSetup full;
  // Each write to /dev/full fails as on a disk without space.
  full.standard_output = "/dev/full";
  Bench bench;
  // The benchmark is shared by all cases, so s2 fails in each of them.
  ASSERT_EQ(0, unlink(bench.Path("s2", "mask.png").c_str()));
  const std::vector<Case> cases = {
      {"a failed scene, a full standard output and an unwritable JSON",
       full,
       {"--json", bench.scratch.File("missing/r.json")},
       1},
      {"a failed scene and a thread that cannot start",
       huge_stack,
       {"--jobs", "2"},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A limit other than RLIM_INFINITY marks the case that relies on threads failing to start,
    // which does not hold under a wrapper; the other case still runs.
    if (c.setup.stack_limit != RLIM_INFINITY && IsToolWrapped()) continue;
    const RunResult run = RunBatchToolWith(bench.Manifest(c.more), c.setup);
    EXPECT_EQ(0, run.signal);
    EXPECT_EQ(c.exit_status, run.exit_status);
  }
}

TEST(BatchTrustTest, MaxPixelsRefusesALargeSceneBeforeItsMemory) {
  Bench bench;
  // A valid 20000 x 20000 map would take 1.6 GB; this one takes no disk,
  // as a sparse file (below 2 GiB, for 32-bit hosts too), and the run may
  // not map more than 512 MiB.
  const std::string big = bench.scratch.File("big.pfm");
  ASSERT_TRUE(WriteFile(big, PfmHeader(20000, 20000, "-1")));
  // The map needs 20000 * 20000 * 4 = 1600000000 bytes, and the extra 100 leave room for the
  // header. The file is therefore long enough to pass for a whole map, and only the pixel limit
  // can refuse it.
  ASSERT_EQ(0, truncate(big.c_str(), 1600000100));
  ASSERT_TRUE(WriteFile(bench.manifest,
                        "scene\treconstruction\tground_truth\tmask\n"
                        "s1\t" +
                            bench.Path("s1", "reconstruction.pfm") + "\t" +
                            bench.Path("s1", "ground_truth.pfm") + "\t" +
                            bench.Path("s1", "mask.png") + "\nbig\t" + big +
                            "\t" + big + "\t" + bench.Path("s1", "mask.png") +
                            "\n"));
  // The limit equals the size of s1, 16 * 12 = 192 pixels, so a scene of exactly the limit has to
  // be accepted.
  const std::vector<std::string> arguments =
      bench.Manifest({"--max-pixels", "192", "--jobs", "1"});
  const RunResult run = IsToolWrapped()
                            ? RunBatchTool(arguments)
                            : RunProgram(DISPARITY_EVAL_BATCH_BINARY, arguments,
#if defined(__SANITIZE_ADDRESS__)
                                         0
#else
                                         rlim_t{512} << 20
#endif
                              );
  // The large scene fails by itself with status 1 and s1 keeps its row, which shows that the limit
  // applies to a scene and not to the run.
  EXPECT_EQ(1, run.exit_status);
  EXPECT_EQ("big: Cannot open or parse the reconstruction PFM file: " + big +
                " (Error: More pixels than the limit of 192.)\n",
            run.standard_error);
  EXPECT_EQ((std::vector<std::string>{"s1"}), TableRows(run.standard_output));
  // The third value is one more than the largest accepted number, 2147483647.
  for (const char* bad : {"0", "x", "2147483648", "-5"}) {
    SCOPED_TRACE(bad);
    const RunResult refused =
        RunBatchTool(bench.Manifest({"--max-pixels", bad}));
    EXPECT_EQ(2, refused.exit_status);
    EXPECT_EQ(
        "disparity-eval-batch: --max-pixels takes a whole number from 1 to "
        "2147483647\n",
        FirstLine(refused.standard_error));
  }
}

// The header has four columns, so a row can be refused as soon as it has a fifth field, without
// storing the rest of the line.
TEST(BatchTrustTest, AHostileManifestCostsLittleMemory) {
  Bench bench;
  // 16 MB of tabs on one line: refused at its fifth field.
  ASSERT_TRUE(
      WriteFile(bench.manifest, "scene\treconstruction\tground_truth\tmask\n" +
                                    std::string(16 << 20, '\t') + "\n"));
  const RunResult run = RunBatchTool(bench.Manifest());
  EXPECT_EQ(2, run.exit_status);
  EXPECT_EQ("Cannot read the manifest: " + bench.manifest +
                " (line 2: more than 4 fields where the header has 4)\n",
            run.standard_error);
#if !defined(__SANITIZE_ADDRESS__)
  if (!IsToolWrapped()) {
    // The bound of 16 MiB is no more than the long line itself takes, 16 << 20 bytes, so a tool
    // that first read the whole line into memory would exceed it.
    EXPECT_LT(run.peak_memory_kib, 16 * 1024);
  }
#endif
}

// Scene names come from outside and may hold control characters that a terminal would obey. The
// test follows such names to the error messages, the tables and the progress line, and expects
// visible escapes in place of the raw bytes.
TEST(BatchTrustTest, OutsideTextReachesTheTerminalEscaped) {
  // A name that would set the terminal's title, and one with a carriage
  // return, which would hide what the line held before it.
  const std::string title = "e\x1b]0;owned\x07";
  // And one with a right-to-left override, which would turn the rest of its
  // row around.
  Bench bench({title, "t\rx", "r\xe2\x80\xaeol"});
  // Makes the first scene fail, so that its name and its path reach standard error; the other two
  // reach the table.
  ASSERT_EQ(0, unlink(bench.Path(title, "mask.png").c_str()));
  const RunResult run = RunBatchTool(bench.Manifest());
  EXPECT_EQ(1, run.exit_status);
  EXPECT_EQ(
      "e\\x1b]0;owned\\x07: Cannot open or parse the non-occluded mask file: " +
          bench.root + "/e\\x1b]0;owned\\x07/mask.png\n",
      run.standard_error);
  EXPECT_EQ((std::vector<std::string>{"t\\x0dx", "r\\u202Eol"}),
            TableRows(run.standard_output));
  // Looks for the raw bytes of the override in the whole output, beyond the rows that TableRows
  // returns.
  EXPECT_EQ(std::string::npos, run.standard_output.find("\xe2\x80\xae"));
  // script(1) gives the run a terminal, so it draws its progress line.
  const std::string command = std::string(DISPARITY_EVAL_BATCH_BINARY) +
                              " --manifest '" + bench.manifest +
                              "' --jobs 1 > /dev/null";
  const RunResult terminal =
      RunProgram("script", {"-qec", command, "/dev/null"});
  EXPECT_NE(std::string::npos,
            terminal.standard_output.find("[0/3] e\\x1b]0;owned\\x07"));
  // The escaped form alone would not prove much, so the raw sequence must be absent too.
  EXPECT_EQ(std::string::npos, terminal.standard_output.find("\x1b]0;"));
  EXPECT_NE(std::string::npos, terminal.standard_output.find("r\\u202Eol"));
  EXPECT_EQ(std::string::npos, terminal.standard_output.find("\xe2\x80\xae"));
}

// Runs scenes with such names and looks for their cells in the CSV. A name gets the mark only for
// its first character: "a=b" has its sign inside and stays as it is.
TEST(BatchTrustTest, CsvNamesStayTextInASpreadsheet) {
  // What a spreadsheet would run as a formula gets a leading ', and is
  // quoted as well where it holds a quote or a line break.
  const struct {
    std::string name;
    // The cell as it stands in the file, with quotes doubled inside a quoted one: the name
    // =HYPERLINK("x") gets the mark in front and becomes "'=HYPERLINK(""x"")".
    std::string cell;
  } kCases[] = {
      {"=1+2", "'=1+2"},
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+1", "'+1"},
      {"-2", "'-2"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\rcr", "\"'\rcr\""},
      {"a=b", "a=b"},
  };
  std::vector<std::string> names;
  for (const auto& c : kCases) names.push_back(c.name);
  Bench bench(names);
  const std::string csv = bench.scratch.File("results.csv");
  const RunResult run = RunBatchTool(bench.Manifest({"--csv", csv}));
  EXPECT_EQ(0, run.exit_status) << run.standard_error;
  const std::string text = ReadFile(csv);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.cell);
    // The line feed in front ties the cell to the start of a row and the comma after it to its
    // end, so a longer or shorter cell does not match. Each scene has one row per block.
    EXPECT_NE(std::string::npos, text.find("\n" + c.cell + ",non_occluded,"));
    EXPECT_NE(std::string::npos, text.find("\n" + c.cell + ",all,"));
  }
}

// Reads one manifest in several ways: from standard input under two names, from a FIFO, with a
// UTF-8 byte order mark, and as UTF-16, which is the one that is refused.
TEST(BatchTrustTest, ReadsManifestsFromStandardInputAndInAnyUtf8) {
  Bench bench;
  // Relative to the working directory, which is the benchmark folder.
  const std::string relative = bench.scratch.File("relative.tsv");
  ASSERT_TRUE(WriteFile(relative,
                        "scene\treconstruction\tground_truth\tmask\n"
                        "s1\ts1/reconstruction.pfm\ts1/ground_truth.pfm\t"
                        "s1/mask.png\n"));
  ProcessSetup setup;
  setup.standard_input = relative;
  setup.working_directory = bench.root;
  // /dev/stdin is standard input too, not a file in /dev.
  for (const char* name : {"-", "/dev/stdin"}) {
    SCOPED_TRACE(name);
    const RunResult piped = RunBatchToolWith({"--manifest", name}, setup);
    EXPECT_EQ(0, piped.exit_status) << piped.standard_error;
    EXPECT_EQ(std::vector<std::string>{"s1"}, TableRows(piped.standard_output));
  }
  // A manifest may be a FIFO: its writer is waited for, unlike a scene's.
  const std::string fifo = bench.scratch.File("manifest.fifo");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  const std::string manifest_text = ReadFile(bench.manifest);
  // Opening a FIFO to write waits until the other side opens it to read, so this has to run beside
  // the tool and not before it.
  std::thread writer([&] {
    const int descriptor = open(fifo.c_str(), O_WRONLY);
    if (descriptor < 0) return;
    EXPECT_EQ(static_cast<ssize_t>(manifest_text.size()),
              write(descriptor, manifest_text.data(), manifest_text.size()));
    close(descriptor);
  });
  ProcessSetup bounded;
  // Bounds the wait if the tool does not get the manifest's end.
  bounded.alarm_seconds = 120;
  const RunResult from_fifo = RunBatchToolWith({"--manifest", fifo}, bounded);
  // The thread uses variables of this function by reference, so it is joined before anything else,
  // and its own check is done by then.
  writer.join();
  EXPECT_EQ(0, from_fifo.exit_status) << from_fifo.standard_error;
  EXPECT_EQ((std::vector<std::string>{"s1", "s2"}),
            TableRows(from_fifo.standard_output));

  const std::string text = ReadFile(bench.manifest);
  // The three bytes in front are the UTF-8 byte order mark. If they were kept, the first column
  // would not be named "scene" and the header would be refused.
  ASSERT_TRUE(WriteFile(bench.manifest, "\xef\xbb\xbf" + text));
  const RunResult marked = RunBatchTool(bench.Manifest());
  EXPECT_EQ(0, marked.exit_status) << marked.standard_error;
  EXPECT_EQ((std::vector<std::string>{"s1", "s2"}),
            TableRows(marked.standard_output));

  // Builds little-endian UTF-16: the byte order mark \xff\xfe, then a zero byte after each
  // character, so "s" becomes 73 00. This works because ASCII characters have the same value in
  // both encodings.
  std::string utf16 = "\xff\xfe";
  for (const char c : text) utf16 += std::string(1, c) + '\0';
  ASSERT_TRUE(WriteFile(bench.manifest, utf16));
  const RunResult wide = RunBatchTool(bench.Manifest());
  EXPECT_EQ(2, wide.exit_status);
  // The message names the encoding and the remedy instead of complaining about a header that looks
  // right in an editor.
  EXPECT_EQ("Cannot read the manifest: " + bench.manifest +
                " (is UTF-16; save it as UTF-8)\n",
            wide.standard_error);
}

}  // namespace
