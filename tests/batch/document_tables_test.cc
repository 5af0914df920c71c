// Tables from a run's document: the layout read back from its options for
// every option that changes the blocks or keys, the rows of one and of
// several methods, infinity as the tree and the file hold it, and the
// documents that lack what a table needs.

#include "batch/document_tables.h"

#include <gtest/gtest.h>

#include <limits>

#include "batch/json_document.h"
#include "batch/json_report.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A run of `names` (one scene each, "" for a run of one unnamed method)
// whose every value is `value`; the second method, if any, failed.
struct MethodsRun {
  RunLayout layout;
  std::vector<BatchScene> scenes;
  std::vector<SceneOutcome> outcomes;
  std::vector<MethodRun> methods;

  MethodsRun(const RunLayout& run_layout, const std::vector<std::string>& names,
             double value)
      : layout(run_layout) {
    for (size_t m = 0; m < names.size(); ++m) {
      BatchScene scene;
      scene.name = "s";
      scene.method = names[m];
      SceneOutcome outcome;
      outcome.is_evaluated = m != 1;
      outcome.blocks.assign(layout.blocks.size(),
                            MetricValues(layout.keys.size(), value));
      scenes.push_back(scene);
      outcomes.push_back(outcome);
    }
    methods = SplitByMethod(scenes, outcomes);
  }

  nlohmann::json Document() const {
    return RunJsonDocument(scenes, outcomes, methods,
                           RunMetadata(scenes, layout, "1.0.0"), JsonContent());
  }
};

std::vector<std::string> BlockNames(const RunLayout& layout) {
  std::vector<std::string> names;
  for (const SceneBlockName& name : layout.blocks) {
    names.push_back(BlockDisplayName(name));
  }
  return names;
}

TEST(LayoutOfDocumentTest, ReadsBackEveryOptionOfTheBlocksAndKeys) {
  SceneRequest request;
  request.metrics.thresholds = {0.25f, 1, 3};
  request.metrics.percentiles = {PercentileOf(75), PercentileOf(99.9)};
  request.metrics.has_outlier_rate = true;
  request.metrics.max_disparity = 192;
  request.fills_holes = true;
  request.scales_reconstruction = true;
  request.regions = {{"edges", "edges.png"}};
  request.disparity_bins = {10, 40.5f};
  const RunLayout layout = LayoutOf(request, true);
  RunLayout read;
  ASSERT_TRUE(
      LayoutOfDocument(MethodsRun(layout, {""}, 0.5).Document(), &read));
  EXPECT_EQ(layout.keys, read.keys);
  EXPECT_EQ(BlockNames(layout), BlockNames(read));
  EXPECT_EQ(layout.metrics.max_disparity, read.metrics.max_disparity);
  EXPECT_TRUE(read.scales_reconstruction && read.fills_holes && read.has_time);
  // And from the file's text, as the document's reader sees it.
  ASSERT_TRUE(LayoutOfDocument(nlohmann::json::parse(JsonDocumentText(
                                   MethodsRun(layout, {""}, 0.5).Document())),
                               &read));
  EXPECT_EQ(layout.keys, read.keys);
  EXPECT_FALSE(LayoutOfDocument(nlohmann::json::object(), &read));
  EXPECT_FALSE(LayoutOfDocument({{"options", {{"thresholds", "1"}}}}, &read));
}

TEST(TableOfDocumentTest, TakesARowPerMethodFromTheMeans) {
  const RunLayout& layout = DefaultLayout();
  const std::vector<BlockKey> keys = {{0, 3}, {1, 5}};
  const MethodsRun run(layout, {"a", "b", "c"}, kInfinity);
  // The tree holds infinity; the file, read back, null.
  for (const nlohmann::json& document :
       {run.Document(),
        nlohmann::json::parse(JsonDocumentText(run.Document()))}) {
    ResultTable table;
    std::string error;
    ASSERT_TRUE(TableOfDocument(document, layout, keys, false, &table, &error))
        << error;
    EXPECT_EQ(std::vector<std::string>({"non_occluded.bad_2_0", "all.avgerr"}),
              table.columns);
    EXPECT_EQ(std::vector<std::string>({"a", "b", "c"}), table.rows);
    // b failed on its one scene: no means.
    EXPECT_EQ((std::vector<std::vector<double>>{
                  {kInfinity, kInfinity}, {}, {kInfinity, kInfinity}}),
              table.values);
  }
}

TEST(TableOfDocumentTest, ARunOfOneMethodIsOneRow) {
  ResultTable table;
  std::string error;
  ASSERT_TRUE(
      TableOfDocument(MethodsRun(DefaultLayout(), {""}, 0.25).Document(),
                      DefaultLayout(), {{1, 0}}, false, &table, &error));
  EXPECT_EQ(std::vector<std::string>({""}), table.rows);
  EXPECT_EQ((std::vector<std::vector<double>>{{0.25}}), table.values);
}

TEST(TableOfDocumentTest, RefusesADocumentWithoutTheValues) {
  const nlohmann::json document =
      MethodsRun(DefaultLayout(), {"a", "b"}, 1).Document();
  struct Case {
    const char* name;
    nlohmann::json document;
    bool is_pooled;
    std::string error;
  };
  nlohmann::json without_block = document;
  without_block["weighted_mean"]["a"].erase("all");
  nlohmann::json without_method = document;
  without_method["methods"].push_back("z");
  const Case kCases[] = {
      {"no pooled values", document, true, "the results hold no \"pooled\""},
      {"a block missing", without_block, false,
       "the results' \"weighted_mean\" lack a block or key of the table"},
      {"a method missing", without_method, false,
       "the results' \"weighted_mean\" lack a method of \"methods\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ResultTable table;
    std::string error;
    EXPECT_FALSE(TableOfDocument(c.document, DefaultLayout(), {{1, 0}},
                                 c.is_pooled, &table, &error));
    EXPECT_EQ(c.error, error);
  }
}

}  // namespace
