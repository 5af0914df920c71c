// The HTML report, written in the process: where the names and messages of
// the scenes appear, always escaped, the data the page's script builds
// from, the embedded style sheet and script, and how the page grows.

#include "batch/html_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch/weighted_means.h"
#include "evaluation/error_curve.h"
#include "evaluation/metric_fields.h"
#include "util/file_util.h"
#include "visualization/scene_images.h"

namespace {

// A name with every character that HTML must escape, and no slash.
const char kOddName[] = "<i>odd & 'name'\"";

size_t CountOf(const std::string& page, const std::string& part) {
  size_t count = 0;
  for (size_t at = page.find(part); at != std::string::npos;
       at = page.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The text of the page's data element.
std::string DataText(const std::string& page) {
  const std::string open =
      "<script type=\"application/json\" id=\"report-data\">";
  const size_t begin = page.find(open) + open.size();
  return page.substr(begin, page.find("</script>", begin) - begin);
}

// An evaluated scene of `block_count` blocks of the default keys, every
// value `value`.
SceneOutcome Evaluated(double value, size_t block_count = 2) {
  SceneOutcome outcome;
  outcome.is_evaluated = true;
  outcome.blocks.assign(block_count, MetricValues(kMetricCount, value));
  outcome.non_occluded_curve.assign(ErrorCurveErrors().size(), value / 3);
  outcome.all_curve.assign(ErrorCurveErrors().size(), value / 7);
  outcome.width = 1300;
  outcome.height = 20;
  outcome.highest_truth = 1;
  return outcome;
}

// A run of a region, two bounds of true disparity and holes filled: seven
// blocks in each of the groups filled and estimated; its scenes enlarged
// and timed.
RunLayout FurtherLayout() {
  SceneRequest request;
  request.regions = {{"sky", "sky.png"}};
  request.disparity_bins = {10, 40};
  request.fills_holes = true;
  request.scales_reconstruction = true;
  return LayoutOf(request, true);
}

TEST(WriteHtmlReportTest, EscapesNamesAndMessagesWhereverTheyAppear) {
  // The failed name holds an entity that must not survive as one.
  const char kFailedName[] = "&lt;<b>lost\" & 'x'></script>";
  const char kMessage[] = "<script>alert('x & \"y\"')</script>";
  const char kTitle[] = "<b>Title</b> & 'more'";
  std::vector<BatchScene> scenes(2);
  scenes[0].name = kOddName;
  scenes[1].name = kFailedName;
  std::vector<SceneOutcome> outcomes = {Evaluated(0.5), SceneOutcome()};
  outcomes[1].messages = {kMessage, "second"};
  std::vector<MethodRun> methods(1);
  methods[0].name = kFailedName;
  methods[0].scenes = scenes;
  methods[0].outcomes = outcomes;
  methods[0].means = ComputeWeightedMeans(scenes, outcomes);
  ReportInfo info;
  info.title = kTitle;
  ScratchDirectory scratch;
  ASSERT_TRUE(
      WriteMethodsHtmlReport(scratch.path(), scenes, outcomes, methods, info));
  const std::string page = ReadFile(scratch.File("index.html"));

  for (const char* text : {kOddName, kFailedName, kMessage, kTitle}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(std::string::npos, page.find(text));
  }
  // Outside the data only the title, in the head and as the heading, and
  // the method's name in the subtitle.
  const std::string title = "&lt;b&gt;Title&lt;/b&gt; &amp; &#39;more&#39;";
  EXPECT_EQ(1u, CountOf(page, "<title>" + title + "</title>"));
  EXPECT_EQ(1u, CountOf(page, "<h1>" + title + "</h1>"));
  EXPECT_EQ(1u, CountOf(page, "Method: &amp;lt;&lt;b&gt;lost"));
  // Only the two script elements end one.
  EXPECT_EQ(2u, CountOf(page, "</script>"));
  const std::string data = DataText(page);
  for (const char c : {'<', '>', '&'}) {
    EXPECT_EQ(std::string::npos, data.find(c)) << c;
  }
  // The data gives every text back as it was, and the links encoded.
  const nlohmann::json json = nlohmann::json::parse(data);
  EXPECT_EQ(kFailedName, json["methods"][0]);
  ASSERT_EQ(2u, json["scenes"].size());
  EXPECT_EQ(kOddName, json["scenes"][0]["name"]);
  EXPECT_EQ("%3Ci%3Eodd%20%26%20%27name%27%22", json["scenes"][0]["folder"]);
  EXPECT_EQ(json["scenes"][0]["folder"],
            json["scenes"][0]["runs"][0]["folder"]);
  EXPECT_EQ(kFailedName, json["scenes"][1]["name"]);
  EXPECT_FALSE(json["scenes"][1]["runs"][0]["ok"]);
  EXPECT_EQ((nlohmann::json{kMessage, "second"}),
            json["scenes"][1]["runs"][0]["messages"]);
  EXPECT_FALSE(json["scenes"][1]["runs"][0].contains("folder"));
}

TEST(WriteHtmlReportTest, TheDataHoldsEveryKeyImageAndNumber) {
  std::vector<BatchScene> scenes(2);
  scenes[0].name = scenes[1].name = "s";
  scenes[0].method = "A";
  scenes[1].method = "B";
  scenes[0].weight = scenes[1].weight = 2;
  std::vector<SceneOutcome> outcomes = {Evaluated(0.25), Evaluated(0.75)};
  outcomes[0].has_comparison_image = true;
  outcomes[1].blocks[1].back() = std::numeric_limits<double>::infinity();
  const std::vector<MethodRun> methods = SplitByMethod(scenes, outcomes);
  ScratchDirectory scratch;
  ASSERT_TRUE(WriteMethodsHtmlReport(scratch.path(), scenes, outcomes, methods,
                                     ReportInfo()));
  const nlohmann::json json =
      nlohmann::json::parse(DataText(ReadFile(scratch.File("index.html"))));
  ASSERT_EQ(std::size(kMetricFields), json["keys"].size());
  for (size_t k = 0; k < std::size(kMetricFields); ++k) {
    EXPECT_EQ(kMetricFields[k].key, json["keys"][k]["key"]);
    EXPECT_EQ(k == 0, json["keys"][k]["higher"]) << kMetricFields[k].key;
  }
  ASSERT_EQ(static_cast<size_t>(kSceneImageCount), json["images"].size());
  for (int i = 0; i < kSceneImageCount; ++i) {
    EXPECT_EQ(kSceneImages[i].file_name, json["images"][i]["file"]);
    EXPECT_EQ(ThumbnailFileName(kSceneImages[i].file_name),
              json["images"][i]["thumb"]);
  }
  // The curve's fixed errors and the thresholds 0.5, 1, 2 and 4.
  EXPECT_EQ(ErrorCurveErrors().size() + 4, json["curve_errors"].size());
  const nlohmann::json& scene = json["scenes"][0];
  EXPECT_EQ(1u, json["scenes"].size());
  EXPECT_EQ((nlohmann::json{1300, 20}), scene["size"]);
  EXPECT_TRUE(scene["comparison"]);
  EXPECT_EQ("s/B", scene["runs"][1]["folder"]);
  EXPECT_EQ(0.75, scene["runs"][1]["values"][0][0]);
  EXPECT_TRUE(scene["runs"][1]["values"][1][10].is_null());  // all.a99
  EXPECT_EQ(ErrorCurve(ErrorCurveErrors().size(), 0.75 / 7),
            scene["runs"][1]["curves"][1].get<ErrorCurve>());
  // Two methods: a ranking, and each method's means.
  EXPECT_EQ("non_occluded.bad_2_0", json["ranking"]["by"]);
  EXPECT_EQ((nlohmann::json{{0}}), json["ranking"]["best"]);
  EXPECT_EQ(0.25, json["means"][0]["values"][0][1]);
  // The two blocks of disparity-eval, which the curves are of, and no
  // field, in the runs nor in the means.
  EXPECT_EQ(
      R"([{"heading":"Non-occluded","id":"non_occluded","name":"non_occluded"},)"
      R"({"heading":"All","id":"all","name":"all"}])",
      json["blocks"].dump());
  EXPECT_EQ((nlohmann::json{"Non-occluded", "All"}), json["curve_blocks"]);
  EXPECT_EQ(nlohmann::json::array(), json["fields"]);
  for (const char* field : {"scale", "density", "time", "time_per_mp"}) {
    EXPECT_FALSE(scene["runs"][0].contains(field)) << field;
    EXPECT_FALSE(json["means"][0].contains(field)) << field;
  }
}

TEST(WriteHtmlReportTest, TheDataHoldsFurtherBlocksAndTheFields) {
  const RunLayout layout = FurtherLayout();
  ASSERT_EQ(14u, layout.blocks.size());
  std::vector<BatchScene> scenes(2);
  scenes[0].name = scenes[1].name = "s";
  scenes[0].method = "A";
  scenes[1].method = "B";
  std::vector<SceneOutcome> outcomes = {Evaluated(0.5, 14), Evaluated(0.5, 14)};
  // Each block's first value tells the blocks apart.
  for (size_t b = 0; b < 14; ++b) outcomes[1].blocks[b][0] = 100 + b;
  outcomes[1].scale = 2;
  outcomes[1].density = 0.75;
  outcomes[1].time = 1.5;
  outcomes[1].time_per_mp = 6;
  ReportInfo info;
  info.layout = layout;
  info.rank_by = DefaultRankKey(layout);
  ScratchDirectory scratch;
  ASSERT_TRUE(WriteMethodsHtmlReport(scratch.path(), scenes, outcomes,
                                     SplitByMethod(scenes, outcomes), info));
  const nlohmann::json json =
      nlohmann::json::parse(DataText(ReadFile(scratch.File("index.html"))));

  // The blocks in the layout's order, with ids fit for the page.
  ASSERT_EQ(14u, json["blocks"].size());
  const struct {
    size_t index;
    const char* id;
    const char* name;
    const char* heading;
  } kBlocks[] = {
      {0, "filled-non_occluded", "filled.non_occluded", "Non-occluded, filled"},
      {3, "filled-sky_non_occluded", "filled.sky_non_occluded",
       "Region sky, non-occluded, filled"},
      {8, "estimated-all", "estimated.all", "All, estimated"},
      {12, "estimated-disparity_10_to_40", "estimated.disparity_10_to_40",
       "True disparity 10 to 40, estimated"},
      {13, "estimated-disparity_from_40", "estimated.disparity_from_40",
       "True disparity 40 and more, estimated"},
  };
  for (const auto& block : kBlocks) {
    SCOPED_TRACE(block.id);
    const nlohmann::json& entry = json["blocks"][block.index];
    EXPECT_EQ(block.id, entry["id"]);
    EXPECT_EQ(block.name, entry["name"]);
    EXPECT_EQ(block.heading, entry["heading"]);
  }
  // The curves stay those of the reconstruction as read.
  EXPECT_EQ((nlohmann::json{"Non-occluded, estimated", "All, estimated"}),
            json["curve_blocks"]);
  EXPECT_EQ(
      R"([{"higher":null,"key":"scale"},{"higher":true,"key":"density"},)"
      R"({"higher":false,"key":"time"},{"higher":false,"key":"time_per_mp"}])",
      json["fields"].dump());

  const nlohmann::json& run = json["scenes"][0]["runs"][1];
  ASSERT_EQ(14u, run["values"].size());
  for (size_t b = 0; b < 14; ++b) EXPECT_EQ(100 + b, run["values"][b][0]);
  EXPECT_EQ(2, run["scale"]);
  EXPECT_EQ(0.75, run["density"]);
  EXPECT_EQ(1.5, run["time"]);
  EXPECT_EQ(6, run["time_per_mp"]);
  EXPECT_EQ(1, json["scenes"][0]["runs"][0]["scale"]);
  // The means of the fields but the scale, whose mean says nothing.
  const nlohmann::json& means = json["means"][1];
  EXPECT_EQ(14u, means["values"].size());
  EXPECT_EQ(113, means["values"][13][0]);
  EXPECT_FALSE(means.contains("scale"));
  EXPECT_EQ(0.75, means["density"]);
  EXPECT_EQ(1.5, means["time"]);
  EXPECT_EQ(6, means["time_per_mp"]);
  EXPECT_EQ("filled.non_occluded.bad_2_0", json["ranking"]["by"]);
}

TEST(WriteHtmlReportTest, GrowsByLittleMorePerSceneThanItsNumbers) {
  // The bytes a report of `count` scenes of `layout` takes, and those of
  // the numbers, curve points and fields of its scenes as the data writes
  // them.
  auto measure = [](size_t count, const RunLayout& layout, size_t* own) {
    std::vector<BatchScene> scenes(count);
    std::vector<SceneOutcome> outcomes;
    *own = 0;
    for (size_t i = 0; i < count; ++i) {
      scenes[i].name = "scene" + std::to_string(i);
      outcomes.push_back(
          Evaluated(0.1 + 0.7 * i / count, layout.blocks.size()));
      SceneOutcome& outcome = outcomes.back();
      outcome.density = 0.9 + 0.1 * i / count;
      outcome.time = 1 + 0.5 * i / count;
      outcome.time_per_mp = 2 * outcome.time;
      for (const MetricValues& block : outcome.blocks) {
        *own += nlohmann::json(block).dump().size();
      }
      *own += nlohmann::json(outcome.non_occluded_curve).dump().size() +
              nlohmann::json(outcome.all_curve).dump().size();
      if (layout.scales_reconstruction) *own += 1;
      if (layout.fills_holes)
        *own += nlohmann::json(outcome.density).dump().size();
      if (layout.has_time) {
        *own += nlohmann::json(outcome.time).dump().size() +
                nlohmann::json(outcome.time_per_mp).dump().size();
      }
    }
    ReportInfo info;
    info.layout = layout;
    info.rank_by = DefaultRankKey(layout);
    ScratchDirectory scratch;
    EXPECT_TRUE(WriteMethodsHtmlReport(scratch.path(), scenes, outcomes,
                                       SplitByMethod(scenes, outcomes), info));
    return ReadFile(scratch.File("index.html")).size();
  };
  // Fourteen blocks and four fields cost a scene only their separators and
  // the fields' names.
  for (const RunLayout& layout : {DefaultLayout(), FurtherLayout()}) {
    SCOPED_TRACE(layout.blocks.size());
    size_t own_small = 0, own_large = 0;
    const size_t small = measure(1, layout, &own_small);
    const size_t large = measure(301, layout, &own_large);
    const size_t per_scene = (large - small - (own_large - own_small)) / 300;
    EXPECT_LE(per_scene, 4096u);
    // Far less, in fact: the name, the folder and the keys of the data.
    EXPECT_LE(per_scene, 400u);
  }
}

TEST(WriteHtmlReportTest, EmbedsTheStyleSheetAndScriptFiles) {
  const std::string source = std::string(DISPARITY_EVAL_SOURCE_DIR) + "/src/";
  const std::string style = ReadFile(source + "batch/report.css");
  const std::string script = ReadFile(source + "batch/report.js");
  ASSERT_FALSE(style.empty());
  ASSERT_FALSE(script.empty());
  ScratchDirectory scratch;
  ASSERT_TRUE(WriteHtmlReport(scratch.path(), {}, {}, WeightedMeans()));
  const std::string page = ReadFile(scratch.File("index.html"));
  EXPECT_EQ(1u, CountOf(page, "<style>\n" + style + "</style>"));
  EXPECT_EQ(1u, CountOf(page, "<script>\n" + script + "</script>"));
  // The script names no image file nor key; the page hands it the table's.
  for (const SceneImageEntry& entry : kSceneImages) {
    EXPECT_EQ(std::string::npos, script.find(entry.file_name))
        << entry.file_name;
  }
  EXPECT_EQ(std::string::npos, script.find(".png"));
  for (const MetricField& metric : kMetricFields) {
    EXPECT_EQ(std::string::npos, script.find("'" + std::string(metric.key)))
        << metric.key;
  }
  // Nor a key the metric options make, nor a threshold's key of any: the
  // thresholds and keys of a run are the data's.
  for (const char* text : {"bad_", "'d1'", "\"d1\""}) {
    EXPECT_EQ(std::string::npos, script.find(text)) << text;
  }
}

TEST(WriteHtmlReportTest, TheSubtitleNamesTheMethodsVersionAndDate) {
  std::vector<BatchScene> scenes(2);
  scenes[0].name = scenes[1].name = "s";
  scenes[0].method = "first";
  scenes[1].method = "second";
  std::vector<SceneOutcome> outcomes = {Evaluated(0.5), Evaluated(0.5)};
  ReportInfo info;
  info.version = "9.8.7";
  info.date = "2030-01-02 03:04 UTC";
  ScratchDirectory scratch;
  ASSERT_TRUE(WriteMethodsHtmlReport(scratch.path(), scenes, outcomes,
                                     SplitByMethod(scenes, outcomes), info));
  EXPECT_EQ(1u, CountOf(ReadFile(scratch.File("index.html")),
                        "<p class=\"subtitle\">Methods: first, second "
                        "\u00b7 disparity-eval 9.8.7 \u00b7 2030-01-02 03:04 "
                        "UTC</p>"));
}

}  // namespace
