// The HTML report that disparity-eval-batch writes: its page and images,
// and the page loaded in headless Chromium, for a benchmark of two methods
// of which one fails on a scene.

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tools/synthetic_scene.h"
#include "util/file_util.h"
#include "util/image_util.h"
#include "util/prerequisites.h"
#include "util/process_control.h"
#include "util/process_util.h"
#include "visualization/color_maps.h"
#include "visualization/comparison_image.h"
#include "visualization/scene_images.h"
#include "visualization/thumbnail.h"

namespace {

// A name with every character that HTML must escape, and no slash.
const char kOddName[] = "<i>odd & 'name'\"";

// Wide enough for thumbnails of a third of the width: ceil(1300 / 3).
constexpr int32_t kWidth = 1300;
constexpr int32_t kHeight = 40;
constexpr uint32_t kThumbnailWidth = 434;
constexpr uint32_t kThumbnailHeight = 14;

// The left image of scene alpha: 16-bit RGB, red rising from left to right,
// green from top to bottom, blue 0x8000.
TestPng LeftImage() {
  TestPng png;
  png.width = kWidth;
  png.height = kHeight;
  png.color_type = PNG_COLOR_TYPE_RGB;
  png.bit_depth = 16;
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      png.samples.push_back(static_cast<uint16_t>(x * 50));
      png.samples.push_back(static_cast<uint16_t>(y * 1600));
      png.samples.push_back(0x8000);
    }
  }
  return png;
}

// Scenes "alpha", the odd name and "broken" (no mask), each with methods
// "a" and "b"; b's reconstruction of alpha is missing. A second manifest
// adds region "left" (the left half of each scene) and run times (1.5 s
// for a, 2.5 s for b); a third the scenes' left images: alpha's
// (LeftImage), a missing one for the odd scene, none for broken.
struct ReportBenchmark {
  ScratchDirectory scratch;
  std::string manifest = scratch.File("manifest.tsv");
  std::string timed_manifest = scratch.File("timed.tsv");
  std::string imaged_manifest = scratch.File("imaged.tsv");
  std::string report = scratch.File("report");
  std::string json = scratch.File("report.json");

  ReportBenchmark() {
    const std::vector<std::string> names = {"alpha", kOddName, "broken"};
    std::string text = "scene\tmethod\treconstruction\tground_truth\tmask\n";
    std::string timed =
        "scene\tmethod\treconstruction\tground_truth\tmask\t"
        "region:left\truntime\n";
    std::string imaged =
        "scene\tmethod\treconstruction\tground_truth\tmask\timage\n";
    EXPECT_TRUE(WriteTestPng(scratch.File("left.png"), LeftImage()));
    const std::string images[] = {scratch.File("left.png"),
                                  scratch.File("missing.png"), ""};
    std::vector<uint8_t> left(kWidth * kHeight, 0);
    for (int32_t y = 0; y < kHeight; ++y) {
      std::fill_n(left.begin() + y * kWidth, kWidth / 2, 255);
    }
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string folder = scratch.File("scene" + std::to_string(i));
      EXPECT_EQ(0, mkdir(folder.c_str(), 0700));
      const SyntheticScene scene = MakeSyntheticScene(kWidth, kHeight, 5 + i);
      EXPECT_TRUE(WriteSyntheticScene(scene, folder));
      if (names[i] == "broken") {
        EXPECT_EQ(0, unlink((folder + "/mask.png").c_str()));
      }
      EXPECT_TRUE(WriteGrayPng(folder + "/left.png", kWidth, kHeight, left));
      EXPECT_TRUE(WriteFile(folder + "/a.txt", "1.5\n"));
      EXPECT_TRUE(WriteFile(folder + "/b.txt", "2.5\n"));
      const std::string files =
          "\t" + folder + "/ground_truth.pfm\t" + folder + "/mask.png";
      const std::string a = names[i] + "\ta\t" + folder + "/reconstruction.pfm";
      const std::string b = names[i] + "\tb\t" + folder + "/other.pfm";
      text += a + files + "\n" + b + files + "\n";
      const std::string more = "\t" + folder + "/left.png\t" + folder;
      timed += a + files + more + "/a.txt\n" + b + files + more + "/b.txt\n";
      imaged += a + files + "\t" + images[i] + "\n" + b + files + "\t" +
                images[i] + "\n";
      if (names[i] == "alpha") continue;
      SyntheticScene other = scene;
      other.reconstruction = MakeSmoothReconstruction(scene, 9 + i);
      EXPECT_TRUE(WriteSyntheticScene(other, scratch.path()));
      EXPECT_EQ(0, rename(scratch.File("reconstruction.pfm").c_str(),
                          (folder + "/other.pfm").c_str()));
    }
    EXPECT_TRUE(WriteFile(manifest, text));
    EXPECT_TRUE(WriteFile(timed_manifest, timed));
    EXPECT_TRUE(WriteFile(imaged_manifest, imaged));
  }

  RunResult Run(const std::vector<std::string>& more = {}) {
    return RunList(manifest, more);
  }

  RunResult RunList(const std::string& list,
                    const std::vector<std::string>& more) {
    std::vector<std::string> arguments = {
        "--manifest",     list,      "--report",   report, "--json", json,
        "--error-curves", "--title", "Two methods"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunBatchTool(arguments);
  }
};

// Chromium from the environment variable CHROMIUM, or found on PATH; an
// empty CHROMIUM (the i386 suite's, which has no browser of its
// architecture) turns the browser tests off.
std::string FindChromium() {
  if (const char* path = std::getenv("CHROMIUM")) return path;
  const char* search = std::getenv("PATH");
  std::istringstream folders(search ? search : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
      const std::string path = folder + "/" + name;
      if (access(path.c_str(), X_OK) == 0) return path;
    }
  }
  return "";
}

// Ends a browser test that found no Chromium: a skip when CHROMIUM is
// empty on purpose, a missing prerequisite otherwise.
#define SKIP_WITHOUT_CHROMIUM()                                              \
  do {                                                                       \
    const char* chosen = std::getenv("CHROMIUM");                            \
    if (chosen && !*chosen) GTEST_SKIP() << "CHROMIUM is empty";             \
    MISSING_PREREQUISITE(                                                    \
        "no Chromium on PATH or in CHROMIUM (scripts/install-deps installs " \
        "it)");                                                              \
  } while (false)

// Runs headless Chromium with a fresh profile and without any network
// traffic of its own; as root it needs --no-sandbox to start at all. Its
// home is the profile's folder too: beside the profile it keeps a settings
// cache and a crash-report folder under the home, which would otherwise
// change the user's own.
RunResult RunChromium(const std::string& chromium, const std::string& profile,
                      std::vector<std::string> arguments) {
  std::vector<std::string> all = {"--headless",
                                  "--disable-gpu",
                                  "--no-first-run",
                                  "--disable-background-networking",
                                  "--disable-component-update",
                                  "--disable-sync",
                                  "--user-data-dir=" + profile};
  if (geteuid() == 0) all.push_back("--no-sandbox");
  all.insert(all.end(), arguments.begin(), arguments.end());
  ProcessSetup setup;
  setup.environment = {"HOME=" + profile, "XDG_CONFIG_HOME=" + profile,
                       "XDG_CACHE_HOME=" + profile};
  return RunProcess(chromium, all, setup);
}

std::string PercentDecode(const std::string& text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      decoded +=
          static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

// The values that follow each `prefix` in `dom` up to the next quote.
std::vector<std::string> ValuesAfter(const std::string& dom,
                                     const std::string& prefix) {
  std::vector<std::string> values;
  for (size_t at = dom.find(prefix); at != std::string::npos;
       at = dom.find(prefix, at + 1)) {
    const size_t start = at + prefix.size();
    values.push_back(dom.substr(start, dom.find('"', start) - start));
  }
  return values;
}

// The pieces of `dom` that start with `open`, each up to the next `open`
// or the end.
std::vector<std::string> Pieces(const std::string& dom,
                                const std::string& open) {
  std::vector<std::string> pieces;
  for (size_t at = dom.find(open); at != std::string::npos;) {
    const size_t next = dom.find(open, at + 1);
    pieces.push_back(dom.substr(at, next - at));
    at = next;
  }
  return pieces;
}

// The text of each cell of `row` up to the cell's first element.
std::vector<std::string> CellTexts(const std::string& row) {
  std::vector<std::string> texts;
  for (size_t at = row.find("<td"); at != std::string::npos;
       at = row.find("<td", at + 1)) {
    const size_t start = row.find('>', at) + 1;
    texts.push_back(row.substr(start, row.find('<', start) - start));
  }
  return texts;
}

uint32_t PngWidth(const std::string& path) {
  DecodedPng png;
  return DecodePng(path, &png) ? png.width : 0;
}

TEST(ReportTest, WritesEachMethodsImagesThumbnailsAndTheComparison) {
  ReportBenchmark benchmark;
  const RunResult run = benchmark.Run();
  EXPECT_EQ(1, run.exit_status);  // b lacks alpha; broken has no mask
  EXPECT_TRUE(FileExists(benchmark.report + "/index.html"));
  std::vector<std::string> images;
  for (const SceneImageEntry& entry : kSceneImages) {
    images.push_back(entry.file_name);
    images.push_back(ThumbnailFileName(entry.file_name));
  }
  std::sort(images.begin(), images.end());
  for (const std::string& folder :
       {std::string("alpha/a"), kOddName + std::string("/a"),
        kOddName + std::string("/b")}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(images, ListDirectory(benchmark.report + "/" + folder));
    for (const SceneImageEntry& entry : kSceneImages) {
      const std::string path = benchmark.report + "/" + folder + "/";
      DecodedPng png;
      ASSERT_TRUE(DecodePng(path + ThumbnailFileName(entry.file_name), &png));
      EXPECT_EQ(kThumbnailWidth, png.width);
      EXPECT_EQ(kThumbnailHeight, png.height);
      EXPECT_EQ(static_cast<uint32_t>(kWidth),
                PngWidth(path + entry.file_name));
    }
  }
  // alpha has one method evaluated, so no comparison; the odd one has two.
  EXPECT_EQ((std::vector<std::string>{"a"}),
            ListDirectory(benchmark.report + "/alpha"));
  EXPECT_EQ((std::vector<std::string>{"a", "b", "comparison.png",
                                      "comparison.thumb.png"}),
            ListDirectory(benchmark.report + "/" + kOddName));
  EXPECT_TRUE(ListDirectory(benchmark.report + "/broken").empty());
  const std::string page = ReadFile(benchmark.report + "/index.html");
  EXPECT_EQ(std::string::npos, page.find(kOddName));
  // Nothing from elsewhere: the one address is the name of SVG's
  // namespace, which the script creates its curves in.
  std::string rest = page;
  const std::string svg = "http://www.w3.org/2000/svg";
  for (size_t at; (at = rest.find(svg)) != std::string::npos;) {
    rest.erase(at, svg.size());
  }
  EXPECT_EQ(std::string::npos, rest.find("http"));
}

// The scene's left image is copied in colour with its thumbnail, once per
// scene; a missing one is a warning, and the scene is evaluated all the
// same. The colour map chosen draws both maps' images and the legend.
TEST(ReportTest, CopiesTheLeftImageAndDrawsTheChosenColourMap) {
  ReportBenchmark benchmark;
  const RunResult run =
      benchmark.RunList(benchmark.imaged_manifest, {"--colormap", "gray"});
  EXPECT_EQ(1, run.exit_status);  // b lacks alpha; broken has no mask
  EXPECT_NE(std::string::npos,
            run.standard_error.find(std::string(kOddName) +
                                    ": Warning: the image cannot be read: " +
                                    benchmark.scratch.File("missing.png") +
                                    " (File cannot be opened.)\n"));
  EXPECT_EQ(std::string::npos, run.standard_error.find("alpha: Warning"));
  // 16-bit samples scaled to 8 bits with rounding: (v × 255 + 32895) >> 16.
  const TestPng left = LeftImage();
  std::vector<uint8_t> expected;
  for (const uint16_t sample : left.samples) {
    expected.push_back(static_cast<uint8_t>((sample * 255u + 32895u) >> 16));
  }
  const std::string alpha = benchmark.report + "/alpha/";
  EXPECT_TRUE(PngHolds(alpha + "image.png", kWidth, kHeight, PNG_COLOR_TYPE_RGB,
                       expected));
  EXPECT_EQ(kThumbnailWidth, PngWidth(alpha + "image.thumb.png"));
  EXPECT_FALSE(FileExists(benchmark.report + "/" + kOddName + "/image.png"));
  EXPECT_TRUE(
      FileExists(benchmark.report + "/" + kOddName + "/a/reconstruction.png"));
  for (const char* image : {"a/ground_truth.png", "a/reconstruction.png"}) {
    SCOPED_TRACE(image);
    DecodedPng png;
    ASSERT_TRUE(DecodePng(alpha + image, &png));
    ASSERT_EQ(PNG_COLOR_TYPE_RGB, png.color_type);
    size_t colored = 0;
    for (size_t i = 0; i + 2 < png.bytes.size(); i += 3) {
      colored +=
          png.bytes[i] != png.bytes[i + 1] || png.bytes[i] != png.bytes[i + 2];
    }
    EXPECT_EQ(0u, colored);
  }
  const nlohmann::json data = nlohmann::json::parse([&] {
    const std::string page = ReadFile(benchmark.report + "/index.html");
    const std::string open = "id=\"report-data\">";
    const size_t begin = page.find(open) + open.size();
    return page.substr(begin, page.find("</script>", begin) - begin);
  }());
  EXPECT_EQ((nlohmann::json{kWidth, kHeight}), data["scenes"][0]["image"]);
  EXPECT_FALSE(data["scenes"][1].contains("image"));
  EXPECT_NE(
      std::string::npos,
      ReadFile(benchmark.report + "/index.html").find("Disparities (gray): "));

  // Without --colormap, the classic colours, and the legend says so.
  ASSERT_EQ(1, benchmark.RunList(benchmark.imaged_manifest, {}).exit_status);
  DecodedPng truth;
  ASSERT_TRUE(DecodePng(alpha + "a/ground_truth.png", &truth));
  size_t colored = 0;
  for (size_t i = 0; i + 2 < truth.bytes.size(); i += 3) {
    colored += truth.bytes[i] != truth.bytes[i + 1];
  }
  EXPECT_LT(0u, colored);
  EXPECT_NE(std::string::npos, ReadFile(benchmark.report + "/index.html")
                                   .find("Disparities (classic): "));
}

// The image column is checked with the rest of the list, before any scene
// is evaluated: the lines of a scene name one image, and no image the
// report writes may replace it.
TEST(ReportTest, RefusesALeftImageThatDiffersOrWouldBeReplaced) {
  ReportBenchmark benchmark;
  const std::string prefix = "scene\treconstruction\tground_truth\tmask\t";
  const std::string folder = benchmark.scratch.File("scene0");
  const std::string files = "\t" + folder + "/reconstruction.pfm\t" + folder +
                            "/ground_truth.pfm\t" + folder + "/mask.png";
  const std::string methods = benchmark.scratch.File("methods.tsv");
  ASSERT_TRUE(
      WriteFile(methods,
                "scene\tmethod\treconstruction\tground_truth\tmask\timage\n"
                "alpha\ta" +
                    files + "\tone.png\nalpha\tb" + files + "\ttwo.png\n"));
  RunResult run = benchmark.RunList(methods, {});
  EXPECT_EQ(2, run.exit_status);
  EXPECT_EQ("Cannot read the manifest: " + methods +
                " (line 3: scene \"alpha\" has another image on line 2)\n",
            run.standard_error);
  EXPECT_FALSE(FileExists(benchmark.report));

  const std::string over = benchmark.scratch.File("over.tsv");
  const std::string image = benchmark.report + "/alpha/image.png";
  ASSERT_EQ(0, mkdir(benchmark.report.c_str(), 0700));
  ASSERT_EQ(0, mkdir((benchmark.report + "/alpha").c_str(), 0700));
  ASSERT_TRUE(WriteTestPng(image, LeftImage()));
  ASSERT_TRUE(
      WriteFile(over, prefix + "image\nalpha" + files + "\t" + image + "\n"));
  run = benchmark.RunList(over, {});
  EXPECT_EQ(2, run.exit_status);
  EXPECT_EQ("An image of scene alpha would replace the image of scene alpha: " +
                image + " is " + image + "\n",
            run.standard_error);
  EXPECT_EQ(ReadFile(benchmark.scratch.File("left.png")), ReadFile(image));
}

// A report folder shows only the images of the run that wrote its page.
// The second run here writes on what acts as a disk too full for the large
// images but not for the page (a file size limit): those images were
// removed before the run wrote into the scene's folder, so none of the
// first run's stands beside the second run's numbers, and the page says
// what is missing at its top and at the scene.
TEST(ReportTest, AnImageThatCannotBeWrittenLeavesNoOlderOne) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) SKIP_WITHOUT_CHROMIUM();
  ScratchDirectory scratch;
  const std::string folder = scratch.File("s");
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  const SyntheticScene scene = MakeSyntheticScene(320, 240, 3);
  ASSERT_TRUE(WriteSyntheticScene(scene, folder));
  const std::string manifest = scratch.File("manifest.tsv");
  ASSERT_TRUE(WriteFile(manifest,
                        "scene\treconstruction\tground_truth\tmask\n"
                        "s\t" +
                            folder + "/reconstruction.pfm\t" + folder +
                            "/ground_truth.pfm\t" + folder + "/mask.png\n"));
  const std::string report = scratch.File("report");
  const std::string fresh = scratch.File("fresh");
  ASSERT_EQ(
      0,
      RunBatchTool({"--manifest", manifest, "--report", report}).exit_status);
  // The second run evaluates another reconstruction; `fresh` is its report
  // on a disk with room.
  SyntheticScene second = scene;
  second.reconstruction = MakeSmoothReconstruction(scene, 4);
  ASSERT_TRUE(WriteSyntheticScene(second, folder));
  ASSERT_EQ(
      0, RunBatchTool({"--manifest", manifest, "--report", fresh}).exit_status);
  const size_t limit = ReadFile(fresh + "/index.html").size() + 4096;
  std::vector<std::string> written;
  std::string messages;
  for (const SceneImageEntry& entry : kSceneImages) {
    if (ReadFile(fresh + "/s/" + entry.file_name).size() <= limit) {
      written.push_back(entry.file_name);
    } else {
      messages += "s: Cannot write the visualization image: " + report + "/s/" +
                  entry.file_name + "\n";
    }
  }
  ASSERT_LT(written.size(), static_cast<size_t>(kSceneImageCount));
  ASSERT_FALSE(written.empty());
  const size_t unwritten = kSceneImageCount - written.size();
  ProcessSetup setup;
  setup.file_size_limit = limit;
  const RunResult run =
      RunBatchToolWith({"--manifest", manifest, "--report", report}, setup);
  EXPECT_EQ(1, run.exit_status);
  EXPECT_EQ(messages, run.standard_error);
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, ListDirectory(report + "/s"));
  for (const std::string& name : written) {
    EXPECT_EQ(ReadFile(fresh + "/s/" + name), ReadFile(report + "/s/" + name))
        << name;
  }
  const std::string banner =
      "This run is not complete: " + std::to_string(unwritten) +
      (unwritten == 1 ? " image" : " images") +
      " could not be written. The marked "
      "scenes say which.";
  const std::string page = ReadFile(report + "/index.html");
  EXPECT_NE(std::string::npos, page.find(banner))
      << page.substr(page.find("</header>"), 300);
  EXPECT_EQ(std::string::npos,
            ReadFile(fresh + "/index.html").find("class=\"problems\""));
  const RunResult browser =
      RunChromium(chromium, scratch.File("profile"),
                  {"--dump-dom", "file://" + report + "/index.html"});
  ASSERT_EQ(0, browser.exit_status) << browser.standard_error;
  const std::string& dom = browser.standard_output;
  EXPECT_NE(std::string::npos, dom.find("class=\"scene incomplete\""));
  EXPECT_NE(std::string::npos,
            dom.find("<span class=\"mark\"> \u26a0 not complete</span>"));
  EXPECT_NE(std::string::npos,
            dom.find("not written: Cannot write the visualization image: " +
                     report + "/s/"));
}

TEST(ReportTest, RendersInABrowser) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) SKIP_WITHOUT_CHROMIUM();
  ReportBenchmark benchmark;
  benchmark.Run({"--paired"});
  const nlohmann::json json = nlohmann::json::parse(ReadFile(benchmark.json));
  const std::string page = "file://" + benchmark.report + "/index.html";
  const std::string profile = benchmark.scratch.File("profile");

  // Sorted both ways: the scenes reverse, the failed one stays last.
  std::vector<std::string> orders[2];
  const char* kSorts[] = {"#sort=all_avgerr", "#sort=-all_avgerr"};
  std::string dom;
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE(kSorts[s]);
    const RunResult run =
        RunChromium(chromium, profile, {"--dump-dom", page + kSorts[s]});
    ASSERT_EQ(0, run.exit_status) << run.standard_error;
    dom = run.standard_output;
    // One group per scene, a row per method in it.
    const std::vector<std::string> groups =
        Pieces(dom.substr(0, dom.find("<tfoot>")), "<tbody class=\"group\">");
    ASSERT_EQ(3u, groups.size());
    for (const std::string& group : groups) {
      EXPECT_EQ((std::vector<std::string>{"a", "b"}),
                ValuesAfter(group, "data-method=\""));
      const std::vector<std::string> rows = ValuesAfter(group, "data-scene=\"");
      ASSERT_EQ(2u, rows.size());
      EXPECT_EQ(rows[0], rows[1]);
      orders[s].push_back(rows[0]);
    }
    EXPECT_EQ("broken", orders[s][2]);
    EXPECT_NE(std::string::npos,
              dom.find(std::string("data-sorted=\"") + (kSorts[s] + 6) + "\""));
  }
  EXPECT_EQ(orders[0][0], orders[1][1]);
  EXPECT_EQ(orders[0][1], orders[1][0]);

  // The title, and the odd name as text, not as markup.
  EXPECT_NE(std::string::npos, dom.find("<h1>Two methods</h1>"));
  EXPECT_NE(std::string::npos, dom.find("&lt;i&gt;odd &amp; 'name'\""));
  EXPECT_EQ(std::string::npos, dom.find("<i>odd"));
  // The ranking: a row per block and key, and the row of best scenes.
  const std::string ranking = dom.substr(dom.find("id=\"ranking-table\""));
  EXPECT_EQ(2 * 11 + 1, ValuesAfter(ranking.substr(0, ranking.find("</table>")),
                                    "<td class=\"name\"")
                            .size());
  EXPECT_NE(std::string::npos, dom.find("The methods were not evaluated on "
                                        "the same scenes (a: 2 of 3, b: 1 of "
                                        "3)"));
  // The paired tests under it: only the odd scene has both methods.
  const size_t paired_at = dom.find("id=\"paired-table\"");
  ASSERT_NE(std::string::npos, paired_at);
  const std::string paired = dom.substr(paired_at);
  EXPECT_NE(std::string::npos,
            paired.find("<td class=\"name\">a</td><td class=\"name\">b</td>"
                        "<td>1</td><td>2</td>"))
      << paired.substr(0, paired.find("</table>"));

  // The ground truth once per scene, then each evaluated method's row:
  // the reconstruction, the bad pixels and the holes first.
  const std::vector<std::string> scene_rows =
      Pieces(dom, "<div class=\"figure-row scene-row\">");
  ASSERT_EQ(2u, scene_rows.size());  // alpha, odd
  for (const std::string& row : scene_rows) {
    const std::string own = row.substr(0, row.find("</div>"));
    EXPECT_EQ((std::vector<std::string>{"ground truth"}),
              ValuesAfter(own, "alt=\""));
  }
  const std::vector<std::string> rows =
      Pieces(dom, "<div class=\"figure-row method-row\" data-method=");
  ASSERT_EQ(3u, rows.size());  // alpha/a, odd/a, odd/b
  for (const std::string& row : rows) {
    const std::vector<std::string> alts =
        ValuesAfter(row.substr(0, row.find("</div>")), "alt=\"");
    ASSERT_EQ(5u, alts.size());
    EXPECT_EQ(
        (std::vector<std::string>{"reconstruction", "bad pixels", "holes"}),
        std::vector<std::string>(alts.begin(), alts.begin() + 3));
  }
  EXPECT_NE(std::string::npos,
            dom.find("<div class=\"method-row failed\">b: failed: Cannot "
                     "open or parse the reconstruction "));
  // Every image is a thumbnail of the right size, loaded lazily, in a link
  // to its full-size image.
  const std::vector<std::string> figures = Pieces(dom, "<figure>");
  // The ground truth of each scene, five figures a method (the bad pixels
  // of every threshold in one), and the odd scene's comparison.
  EXPECT_EQ(2u + 3 * 5 + 1, figures.size());
  for (const std::string& figure : figures) {
    const std::string link = PercentDecode(ValuesAfter(figure, "href=\"")[0]);
    const std::string image = PercentDecode(ValuesAfter(figure, "src=\"")[0]);
    SCOPED_TRACE(image);
    EXPECT_NE(std::string::npos, figure.find("loading=\"lazy\""));
    EXPECT_EQ(ThumbnailFileName(link), image);
    EXPECT_EQ(kThumbnailWidth, PngWidth(benchmark.report + "/" + image));
    EXPECT_EQ(static_cast<uint32_t>(kWidth),
              PngWidth(benchmark.report + "/" + link));
  }
  // The curves: the benchmark's of both methods and both blocks, then each
  // scene's, each with as many points as the JSON has.
  const std::vector<std::string> curves = ValuesAfter(dom, "points=\"");
  EXPECT_EQ(2u * 2 + 2 + 2 * 2, curves.size());
  for (const std::string& points : curves) {
    EXPECT_EQ(
        json["error_curve_errors"].size(),
        static_cast<size_t>(std::count(points.begin(), points.end(), ',')));
  }

  // Choosing the last threshold swaps in that threshold's thumbnail. The
  // page is driven from a frame of a page written here, which may reach
  // into it only when file pages may read each other.
  const std::string driver = benchmark.scratch.File("driver.html");
  ASSERT_TRUE(WriteFile(
      driver,
      "<!DOCTYPE html><html><body><iframe src=\"report/index.html\"></iframe>"
      "<p id=\"chosen\"></p><script>\n"
      "document.querySelector('iframe').addEventListener('load', function () "
      "{\n"
      "  var page = this.contentDocument, sources = [];\n"
      "  page.querySelectorAll('select.threshold').forEach(function (select) "
      "{\n"
      "    select.value = select.options[select.options.length - 1].value;\n"
      "    select.dispatchEvent(new Event('change', {bubbles: true}));\n"
      "    var image = "
      "page.getElementById(select.getAttribute('data-image'));\n"
      "    sources.push(image.getAttribute('src'));\n"
      "    sources.push(image.parentNode.getAttribute('href'));\n"
      "  });\n"
      "  document.getElementById('chosen').textContent = sources.join(' ');\n"
      "});\n</script></body></html>\n"));
  const RunResult chosen = RunChromium(
      chromium, profile,
      {"--allow-file-access-from-files", "--dump-dom", "file://" + driver});
  ASSERT_EQ(0, chosen.exit_status) << chosen.standard_error;
  const std::vector<std::string> sources =
      ValuesAfter(chosen.standard_output, "<p id=\"chosen\">");
  ASSERT_EQ(1u, sources.size());
  std::string last_threshold;
  for (const SceneImageEntry& entry : kSceneImages) {
    if (entry.threshold >= 0) last_threshold = entry.file_name;
  }
  const std::string odd = "%3Ci%3Eodd%20%26%20%27name%27%22";
  EXPECT_EQ("alpha/a/" + ThumbnailFileName(last_threshold) + " alpha/a/" +
                last_threshold + " " + odd + "/a/" +
                ThumbnailFileName(last_threshold) + " " + odd + "/a/" +
                last_threshold + " " + odd + "/b/" +
                ThumbnailFileName(last_threshold) + " " + odd + "/b/" +
                last_threshold,
            sources[0].substr(0, sources[0].find('<')));

  // Screenshots at a wide and a narrow width decode back.
  for (const int width : {1400, 480}) {
    SCOPED_TRACE(width);
    const std::string screenshot = benchmark.scratch.File("report.png");
    const RunResult shot =
        RunChromium(chromium, profile,
                    {"--window-size=" + std::to_string(width) + ",1000",
                     "--screenshot=" + screenshot, page});
    EXPECT_EQ(0, shot.exit_status) << shot.standard_error;
    DecodedPng png;
    ASSERT_TRUE(DecodePng(screenshot, &png));
    EXPECT_EQ(static_cast<uint32_t>(width), png.width);
    EXPECT_EQ(1000u, png.height);
  }
}

// With metric options the page follows the run's keys: the summary's
// columns, a sort by d1, and the thresholds to choose the bad pixels by,
// opening on the comparison's (1: the middle one, as 2 is not among them).
TEST(ReportTest, FollowsTheMetricOptionsInABrowser) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) SKIP_WITHOUT_CHROMIUM();
  ReportBenchmark benchmark;
  benchmark.Run({"--thresholds", "0.25,1,3", "--percentiles", "75,99.9",
                 "--outlier-rate"});
  const RunResult run = RunChromium(
      chromium, benchmark.scratch.File("profile"),
      {"--dump-dom", "file://" + benchmark.report + "/index.html#sort=all_d1"});
  ASSERT_EQ(0, run.exit_status) << run.standard_error;
  const std::string& dom = run.standard_output;

  const size_t summary = dom.find("<table id=\"summary\"");
  ASSERT_NE(std::string::npos, summary);
  const std::string head =
      dom.substr(summary, dom.find("</thead>", summary) - summary);
  EXPECT_EQ(
      (std::vector<std::string>{"coverage", "bad_0_25", "bad_1_0", "bad_3_0",
                                "d1", "avgerr", "rms", "a75", "a99_9"}),
      ValuesAfter(head, "<th data-key=\"all_"));
  EXPECT_EQ(summary, dom.find("<table id=\"summary\" data-sorted=\"all_d1\">"));
  // The scenes by their best all.d1, low first (the odd one, unlike the
  // manifest's order), the failed one last.
  const nlohmann::json json = nlohmann::json::parse(ReadFile(benchmark.json));
  std::map<std::string, double> best;
  for (const nlohmann::json& scene : json["scenes"]) {
    if (!scene["evaluated"]) continue;
    const double d1 = scene["all"]["d1"];
    const std::string name = scene["scene"];
    if (!best.count(name) || d1 < best[name]) best[name] = d1;
  }
  ASSERT_EQ(2u, best.size());
  ASSERT_NE(best["alpha"], best[kOddName]);
  // The odd name as the dumped page writes it in an attribute.
  const std::string odd = "&lt;i&gt;odd &amp; 'name'&quot;";
  std::vector<std::string> expected = {"alpha", odd, "broken"};
  if (best[kOddName] < best["alpha"]) std::swap(expected[0], expected[1]);
  std::vector<std::string> order;
  for (const std::string& group :
       Pieces(dom.substr(summary, dom.find("<tfoot>", summary) - summary),
              "<tbody class=\"group\">")) {
    order.push_back(ValuesAfter(group, "data-scene=\"")[0]);
  }
  EXPECT_EQ(expected, order);

  // Each bad-pixel figure offers the three thresholds and opens on 1.
  const std::vector<std::string> selects =
      Pieces(dom, "<select class=\"threshold\"");
  EXPECT_EQ(3u, selects.size());  // alpha/a, odd/a, odd/b
  for (const std::string& select : selects) {
    const std::string options = select.substr(0, select.find("</select>"));
    EXPECT_EQ((std::vector<std::string>{"bad_0_25.png", "bad_1_0.png",
                                        "bad_3_0.png"}),
              ValuesAfter(options, "data-full=\""));
    EXPECT_NE(std::string::npos,
              options.find("data-full=\"bad_0_25.png\">0.25</option>"));
  }
  for (const std::string& figure : Pieces(dom, "<figure>")) {
    if (figure.find("alt=\"bad pixels\"") == std::string::npos) continue;
    const std::string image = ValuesAfter(figure, "src=\"")[0];
    EXPECT_EQ("/bad_1_0.thumb.png", image.substr(image.rfind('/'))) << image;
  }
  EXPECT_NE(std::string::npos, dom.find("Comparison (bad above 1):"));
}

// With a region, bounds of true disparity, holes filled and run times:
// fourteen blocks, of which the summary and the ranking show those ticked,
// at first the first two, and a sort by a block not shown shows it; the
// fields in the summary; every block and the fields in each scene; and the
// curves, of the reconstruction as read, labelled so.
TEST(ReportTest, SwitchesBlocksAndShowsTheFieldsInABrowser) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) SKIP_WITHOUT_CHROMIUM();
  ReportBenchmark benchmark;
  benchmark.RunList(benchmark.timed_manifest,
                    {"--fill-holes", "--disparity-bins", "200,300",
                     "--outlier-rate", "--thresholds", "1,3"});
  const std::string profile = benchmark.scratch.File("profile");
  const RunResult run =
      RunChromium(chromium, profile,
                  {"--dump-dom", "file://" + benchmark.report +
                                     "/index.html#sort=-estimated-left_d1"});
  ASSERT_EQ(0, run.exit_status) << run.standard_error;
  const std::string& dom = run.standard_output;

  EXPECT_EQ(14u, ValuesAfter(dom, "<input data-block=\"").size());
  const size_t summary = dom.find("<table id=\"summary\"");
  ASSERT_NE(std::string::npos, summary);
  const std::string head =
      dom.substr(summary, dom.find("</thead>", summary) - summary);
  EXPECT_EQ((std::vector<std::string>{"filled-non_occluded", "filled-all",
                                      "estimated-left"}),
            ValuesAfter(head, "id=\"head-"));
  // A header row per block shown, the scene's columns spanning them.
  EXPECT_EQ((std::vector<std::string>{"scene", "weight", "density", "time",
                                      "time_per_mp"}),
            ValuesAfter(head, "rowspan=\"3\" data-key=\""));
  EXPECT_EQ(summary, dom.find("<table id=\"summary\" "
                              "data-sorted=\"-estimated-left_d1\">"));
  // The scenes by their best estimated.left.d1, high first; the failed one
  // last.
  const nlohmann::json json = nlohmann::json::parse(ReadFile(benchmark.json));
  std::map<std::string, double> best;
  for (const nlohmann::json& scene : json["scenes"]) {
    if (!scene["evaluated"]) continue;
    const double d1 = scene["estimated"]["left"]["d1"];
    const std::string name = scene["scene"];
    if (!best.count(name) || d1 < best[name]) best[name] = d1;
  }
  ASSERT_EQ(2u, best.size());
  ASSERT_NE(best["alpha"], best[kOddName]);
  const std::string odd = "&lt;i&gt;odd &amp; 'name'&quot;";
  std::vector<std::string> expected = {"alpha", odd, "broken"};
  if (best[kOddName] > best["alpha"]) std::swap(expected[0], expected[1]);
  const std::vector<std::string> groups =
      Pieces(dom.substr(summary, dom.find("<tfoot>", summary) - summary),
             "<tbody class=\"group\">");
  std::vector<std::string> order;
  for (const std::string& group : groups) {
    order.push_back(ValuesAfter(group, "data-scene=\"")[0]);
  }
  ASSERT_EQ(expected, order);
  // The odd scene's runs: the fields after the weight (a's first row holds
  // the name and weight, b's not), then a row per block of its name and
  // ten keys.
  const std::vector<std::string> rows =
      Pieces(groups[expected[0] == odd ? 0 : 1], "<tr class=\"scene\"");
  ASSERT_EQ(2u, rows.size());
  const std::vector<std::string> a = CellTexts(rows[0]);
  const std::vector<std::string> b = CellTexts(rows[1]);
  ASSERT_EQ(6u + 3 * 11, a.size());
  ASSERT_EQ(4u + 3 * 11, b.size());
  EXPECT_EQ(3u, Pieces(rows[0], "<tr").size());
  EXPECT_EQ("a", a[1]);
  EXPECT_EQ("1.5", a[4]);
  EXPECT_EQ("b", b[0]);
  EXPECT_EQ("2.5", b[2]);
  // The ranking: a row per key of the blocks shown, and that of the best.
  const std::string ranking = dom.substr(dom.find("id=\"ranking-table\""));
  EXPECT_EQ(3 * 10 + 1, ValuesAfter(ranking.substr(0, ranking.find("</table>")),
                                    "<td class=\"name\"")
                            .size());
  // Each scene has every block, a row per evaluated method (alpha one, the
  // odd scene two), and its fields.
  EXPECT_EQ(14u * 3, ValuesAfter(dom, "<tr data-block=\"").size());
  EXPECT_EQ(2u, Pieces(dom, "<table class=\"fields\">").size());
  EXPECT_NE(std::string::npos,
            dom.find("solid: non-occluded, estimated; dashed: all, estimated"));

  // Ticking blocks switches the summary's columns, marks and ranking; a
  // click on a column of a block just shown sorts by it.
  const std::string driver = benchmark.scratch.File("driver.html");
  ASSERT_TRUE(WriteFile(
      driver,
      "<!DOCTYPE html><html><body><iframe src=\"report/index.html\"></iframe>"
      "<p id=\"chosen\"></p><script>\n"
      "document.querySelector('iframe').addEventListener('load', function () "
      "{\n"
      "  var page = this.contentDocument;\n"
      "  [[1, false], [2, true], [3, true]].forEach(function (change) {\n"
      "    var box = page.querySelector('input[data-block=\"' + change[0] + "
      "'\"]');\n"
      "    box.checked = change[1];\n"
      "    box.dispatchEvent(new Event('change', {bubbles: true}));\n"
      "  });\n"
      "  page.querySelector('th[data-key=\"filled-left_avgerr\"]').click();\n"
      "  var heads = [];\n"
      "  page.querySelectorAll('#summary th[id]').forEach(function (th) {\n"
      "    heads.push(th.id);\n"
      "  });\n"
      "  var ranking = page.querySelectorAll('#ranking-body tr');\n"
      "  document.getElementById('chosen').textContent = [heads.join(','),\n"
      "      ranking.length, ranking[10].firstChild.textContent,\n"
      "      page.querySelector('#summary tbody tr').children.length,\n"
      "      page.querySelectorAll('#summary td.best.b-filled-left').length,\n"
      "      page.getElementById('summary').getAttribute('data-sorted')]\n"
      "      .join(' ');\n"
      "});\n</script></body></html>\n"));
  const RunResult chosen = RunChromium(
      chromium, profile,
      {"--allow-file-access-from-files", "--dump-dom", "file://" + driver});
  ASSERT_EQ(0, chosen.exit_status) << chosen.standard_error;
  const std::vector<std::string> texts =
      ValuesAfter(chosen.standard_output, "<p id=\"chosen\">");
  ASSERT_EQ(1u, texts.size());
  std::istringstream words(texts[0].substr(0, texts[0].find('<')));
  std::string heads, first_of_third, sorted;
  size_t ranking_rows = 0, cells = 0, marks = 0;
  words >> heads >> ranking_rows >> first_of_third >> cells >> marks >> sorted;
  EXPECT_EQ(
      "head-filled-non_occluded,head-filled-left,head-filled-left_non_occluded",
      heads);
  EXPECT_EQ(3u * 10 + 1, ranking_rows);
  EXPECT_EQ("filled.left.coverage", first_of_third);
  EXPECT_EQ(6u + 11, cells);  // the first block's row
  // Each of the block's ten columns marks the odd scene's better method.
  EXPECT_LE(10u, marks);
  EXPECT_EQ("filled-left_avgerr", sorted);
}

// The page at the width of a wide and of a narrow window, in a frame of
// that width: as wide as the window, with the summary unscrolled at 1400
// px; the images two across at 1400 px (side by side, each at least 600 px
// wide) and one across at 480 px (as wide as the page allows); the left
// image once per scene that has one; and the legend of each colour map.
TEST(ReportTest, FitsWideAndNarrowWindowsInABrowser) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) SKIP_WITHOUT_CHROMIUM();
  ReportBenchmark benchmark;
  const std::string profile = benchmark.scratch.File("profile");
  for (const ColorMapEntry& map : kColorMaps) {
    SCOPED_TRACE(map.name);
    benchmark.RunList(benchmark.imaged_manifest, {"--colormap", map.name});
    for (const int width : {1400, 480}) {
      SCOPED_TRACE(width);
      const std::string driver = benchmark.scratch.File("driver.html");
      ASSERT_TRUE(WriteFile(
          driver,
          "<!DOCTYPE html><html><body style=\"margin:0\"><iframe "
          "src=\"report/index.html\" style=\"border:0;width:" +
              std::to_string(width) +
              "px;height:900px\"></iframe><p id=\"measured\"></p><script>\n"
              "document.querySelector('iframe').addEventListener('load', "
              "function () {\n"
              "  var page = this.contentDocument, root = "
              "page.documentElement;\n"
              "  var wrap = page.getElementById('summary-wrap');\n"
              "  var out = [root.scrollWidth, root.clientWidth, "
              "wrap.scrollWidth, wrap.clientWidth,\n"
              "      page.querySelectorAll('img[alt=\"left image\"]').length,\n"
              "      page.querySelectorAll('#scene-0 img[alt=\"left "
              "image\"]').length];\n"
              "  page.querySelectorAll('#scene-0 .figure-row img')"
              ".forEach(function (img) {\n"
              "    var box = img.getBoundingClientRect();\n"
              "    out.push(Math.round(box.left), Math.round(box.top), "
              "Math.round(box.width));\n"
              "  });\n"
              "  var scale = page.querySelector('svg.scale "
              "rect:nth-child(64)');\n"
              "  out.push(scale.getAttribute('fill'));\n"
              "  var axes = function () {\n"
              "    return 'axes:' + Array.prototype.map.call(\n"
              "        page.querySelectorAll('svg.curve'), function (svg) {\n"
              "      return svg.getAttribute('data-low') + '-' +\n"
              "          svg.getAttribute('data-high');\n"
              "    }).join(',');\n"
              "  };\n"
              "  out.push(axes());\n"
              "  page.getElementById('full-axis').click();\n"
              "  out.push(axes());\n"
              "  document.getElementById('measured').textContent = "
              "out.join(' ');\n"
              "});\n</script></body></html>\n"));
      const RunResult run =
          RunChromium(chromium, profile,
                      {"--allow-file-access-from-files",
                       "--window-size=" + std::to_string(width + 100) + ",1000",
                       "--dump-dom", "file://" + driver});
      ASSERT_EQ(0, run.exit_status) << run.standard_error;
      const std::vector<std::string> texts =
          ValuesAfter(run.standard_output, "<p id=\"measured\">");
      ASSERT_EQ(1u, texts.size());
      std::istringstream words(texts[0].substr(0, texts[0].find('<')));
      int page_scroll = 0, page_client = 0, summary_scroll = 0,
          summary_client = 0, left_images = 0, first_left_images = 0;
      words >> page_scroll >> page_client >> summary_scroll >> summary_client >>
          left_images >> first_left_images;
      EXPECT_EQ(page_client, page_scroll);
      EXPECT_LE(width - 20, page_client);
      if (width == 1400) {
        EXPECT_EQ(summary_client, summary_scroll);
      }
      // Only alpha has a left image; the odd scene's is missing.
      EXPECT_EQ(1, left_images);
      EXPECT_EQ(1, first_left_images);
      // Alpha's images: the left image and the ground truth, then a's five.
      std::vector<std::vector<int>> boxes;
      std::string fill;
      std::vector<std::string> axes;
      for (std::string word; words >> word;) {
        if (word.rfind("rgb(", 0) == 0) {
          fill = word;
          continue;
        }
        if (word.rfind("axes:", 0) == 0) {
          axes.push_back(word.substr(5));
          continue;
        }
        if (boxes.empty() || boxes.back().size() == 3) boxes.emplace_back();
        boxes.back().push_back(std::stoi(word));
      }
      ASSERT_EQ(7u, boxes.size());
      for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<int>& box = boxes[i];
        if (width == 1400) {
          EXPECT_LE(600, box[2]);
          // Two across: the second of each pair beside the first.
          if (i % 2 == 1) {
            EXPECT_EQ(boxes[i - 1][1], box[1]);
            EXPECT_LT(boxes[i - 1][0] + boxes[i - 1][2], box[0]);
          }
        } else {
          EXPECT_LE(width - 80, box[2]);
          EXPECT_EQ(boxes[0][0], box[0]);
          if (i > 0) {
            EXPECT_LT(boxes[i - 1][1], box[1]);
          }
        }
      }
      // The curves' vertical axes (the benchmark's, then alpha's and the odd
      // scene's) start at or just below the lowest value of their curves
      // (the odd scene's above 0), until the switch sets each to 0 to 1.
      ASSERT_EQ(2u, axes.size());
      const nlohmann::json json =
          nlohmann::json::parse(ReadFile(benchmark.json));
      std::vector<double> lowest(3, 1);
      auto lower = [&](size_t chart, const nlohmann::json& curves) {
        for (const char* block : {"non_occluded", "all"}) {
          for (const double v : curves[block]) {
            lowest[chart] = std::min(lowest[chart], v);
          }
        }
      };
      for (const auto& means : json["weighted_mean"].items()) {
        lower(0, means.value()["error_curve"]);
      }
      for (const nlohmann::json& scene : json["scenes"]) {
        if (!scene["evaluated"]) continue;
        lower(scene["scene"] == "alpha" ? 1 : 2, scene["error_curve"]);
      }
      std::istringstream zoomed(axes[0]);
      size_t chart = 0;
      for (std::string axis; std::getline(zoomed, axis, ','); ++chart) {
        SCOPED_TRACE(axis);
        ASSERT_GT(3u, chart);
        const double low = std::stod(axis);
        EXPECT_LE(low, lowest[chart]);
        EXPECT_GT(low + 0.2, lowest[chart]);
      }
      EXPECT_EQ(3u, chart);
      EXPECT_LT(0, std::stod(axes[0].substr(axes[0].rfind(',') + 1)))
          << axes[0];
      EXPECT_EQ("0-1,0-1,0-1", axes[1]);
      // The legend's 64th colour is the map's at 63/127.
      const float value = 63 / 127.0f;
      RgbImage color;
      ColorizeDisparitiesWith(map.map, &value, 1, 0, 1, &color);
      EXPECT_EQ("rgb(" + std::to_string(color[0]) + "," +
                    std::to_string(color[1]) + "," + std::to_string(color[2]) +
                    ")",
                fill);
    }
  }
}

}  // namespace
