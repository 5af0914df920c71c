// The HTML report that disparity-eval-batch writes: its page and images,
// and the page loaded in headless Chromium.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "tools/synthetic_scene.h"
#include "util/file_util.h"
#include "util/image_util.h"
#include "util/process_util.h"
#include "visualization/scene_images.h"

namespace {

// A name with every character that HTML must escape, and no slash.
const char kOddName[] = "<i>odd & 'name'\"";

struct ReportBenchmark {
  ScratchDirectory scratch;
  std::string manifest = scratch.File("manifest.tsv");
  std::string report = scratch.File("report");

  ReportBenchmark() {
    const std::vector<std::string> names = {"alpha", kOddName, "broken"};
    std::string text = "scene\treconstruction\tground_truth\tmask\n";
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string folder = scratch.File("scene" + std::to_string(i));
      EXPECT_EQ(0, mkdir(folder.c_str(), 0700));
      EXPECT_TRUE(
          WriteSyntheticScene(MakeSyntheticScene(40, 30, 5 + i), folder));
      if (names[i] == "broken") {
        EXPECT_EQ(0, unlink((folder + "/mask.png").c_str()));
      }
      text += names[i] + "\t" + folder + "/reconstruction.pfm\t" + folder +
              "/ground_truth.pfm\t" + folder + "/mask.png\n";
    }
    EXPECT_TRUE(WriteFile(manifest, text));
  }
};

// Chromium from the environment variable CHROMIUM, or found on PATH.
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

// Runs headless Chromium with a fresh profile and without any network
// traffic of its own; as root it needs --no-sandbox to start at all.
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
  return RunProgram(chromium, all);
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

// The data-scene attributes of the summary rows, in the order of the DOM.
std::vector<std::string> RowScenes(const std::string& dom) {
  return ValuesAfter(dom, "\" data-scene=\"");
}

TEST(ReportTest, WritesThePageAndEveryImage) {
  ReportBenchmark benchmark;
  const RunResult run = RunBatchTool(
      {"--manifest", benchmark.manifest, "--report", benchmark.report});
  EXPECT_EQ(1, run.exit_status);  // "broken" has no mask
  EXPECT_TRUE(FileExists(benchmark.report + "/index.html"));
  for (const std::string& name :
       {std::string("alpha"), std::string(kOddName)}) {
    SCOPED_TRACE(name);
    EXPECT_EQ((std::vector<std::string>{
                  "abs_errors.png", "bad_0_5.png", "bad_1_0.png", "bad_2_0.png",
                  "bad_4_0.png", "ground_truth.png", "reconstruction.png",
                  "sgn_errors.png"}),
              ListDirectory(benchmark.report + "/" + name));
  }
  // The page itself carries the name only escaped.
  const std::string page = ReadFile(benchmark.report + "/index.html");
  EXPECT_EQ(std::string::npos, page.find(kOddName));
  EXPECT_EQ(std::string::npos, page.find("http"));
  // Each threshold the page offers names an image of the scene's folder.
  const std::vector<std::string> options =
      ValuesAfter(page, "<option value=\"");
  EXPECT_EQ(2u * 4, options.size());
  for (const std::string& option : options) {
    EXPECT_TRUE(FileExists(benchmark.report + "/alpha/" + option)) << option;
  }
}

TEST(ReportTest, RendersInABrowser) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "no Chromium on PATH or in CHROMIUM";
  ReportBenchmark benchmark;
  RunBatchTool(
      {"--manifest", benchmark.manifest, "--report", benchmark.report});
  const std::string page = "file://" + benchmark.report + "/index.html";

  std::vector<std::string> orders[2];
  const char* kSorts[] = {"#sort=all_avgerr", "#sort=-all_avgerr"};
  std::string dom;
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE(kSorts[s]);
    const RunResult run =
        RunChromium(chromium, benchmark.scratch.File("profile"),
                    {"--dump-dom", page + kSorts[s]});
    ASSERT_EQ(0, run.exit_status) << run.standard_error;
    dom = run.standard_output;
    orders[s] = RowScenes(dom);
    ASSERT_EQ(3u, orders[s].size());
    // The failed scene stays last, whatever the order.
    EXPECT_EQ("broken", orders[s][2]);
    EXPECT_NE(std::string::npos,
              dom.find(std::string("data-sorted=\"") + (kSorts[s] + 6) + "\""));
  }
  EXPECT_EQ(orders[0][0], orders[1][1]);
  EXPECT_EQ(orders[0][1], orders[1][0]);

  // The odd name shows as text, not as markup.
  EXPECT_NE(std::string::npos, dom.find("&lt;i&gt;odd &amp; 'name'\""));
  EXPECT_EQ(std::string::npos, dom.find("<i>odd"));
  // Every image refers to a file of the report.
  const std::vector<std::string> images = ValuesAfter(dom, "<img src=\"");
  for (const std::string& image : images) {
    const std::string file = PercentDecode(image);
    EXPECT_TRUE(FileExists(benchmark.report + "/" + file)) << file;
  }
  EXPECT_EQ(2u * 5, images.size());

  // Choosing the last threshold swaps in that threshold's image. The page
  // is driven from a frame of a page written here, which may reach into it
  // only when file pages may read each other.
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
      "    select.dispatchEvent(new Event('change'));\n"
      "    var image = "
      "page.getElementById(select.getAttribute('data-image'));\n"
      "    sources.push(image.getAttribute('src'));\n"
      "  });\n"
      "  document.getElementById('chosen').textContent = sources.join(' ');\n"
      "});\n</script></body></html>\n"));
  const RunResult chosen = RunChromium(
      chromium, benchmark.scratch.File("profile"),
      {"--allow-file-access-from-files", "--dump-dom", "file://" + driver});
  ASSERT_EQ(0, chosen.exit_status) << chosen.standard_error;
  const std::vector<std::string> sources =
      ValuesAfter(chosen.standard_output, "<p id=\"chosen\">");
  ASSERT_EQ(1u, sources.size());
  std::string last_threshold;
  for (const SceneImageEntry& entry : kSceneImages) {
    if (entry.threshold >= 0) last_threshold = entry.file_name;
  }
  EXPECT_EQ("alpha/" + last_threshold + " " +
                "%3Ci%3Eodd%20%26%20%27name%27%22/" + last_threshold,
            sources[0].substr(0, sources[0].find('<')));

  // A screenshot of the same page.
  const std::string screenshot = benchmark.scratch.File("report.png");
  const RunResult shot = RunChromium(
      chromium, benchmark.scratch.File("profile"),
      {"--window-size=1280,1000", "--screenshot=" + screenshot, page});
  EXPECT_EQ(0, shot.exit_status) << shot.standard_error;
  DecodedPng png;
  ASSERT_TRUE(DecodePng(screenshot, &png));
  EXPECT_EQ(1280u, png.width);
}

}  // namespace
