// End-to-end runs of disparity-eval-batch with the metric options
// (--thresholds, --percentiles, --outlier-rate, --max-disparity): the keys
// and values of the tables, the CSV and the JSON, the bad-pixel images the
// thresholds name, the ranking and the comparison of two methods, the
// report's data, and the values each option refuses.

#include "evaluation/metric_options.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "batch/number_text.h"
#include "reference/reference_evaluation.h"
#include "util/file_util.h"
#include "util/image_util.h"
#include "util/process_util.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A scene of the benchmark: its maps (row-major, top row first), the
// reconstruction of a second method and the mask.
struct TestScene {
  std::string name;
  int32_t width;
  int32_t height;
  std::vector<float> ground_truth;
  std::vector<float> reconstruction;
  std::vector<float> other_reconstruction;
  GrayImage mask;
};

// "small", 8 × 2 and so covered within ±8, is worked out by hand at the
// options of kCustom (thresholds 0.25, 1, 3; maximum disparity 90). Row 0
// is non-occluded, row 1 occluded. Its errors a, by pixel:
//   0: 0      1: 0.5    2: 2     3: 4 (|g| 0.5)  4: g = 90, not evaluated
//   5: no g   6: no r   7: 87.75 (g = 89.75, just below 90)
//   8: 1      9: 5      10: g = 95, not evaluated  11: r = 9, beyond ±8
//   12-15: 0.25, at the first threshold and so not above it.
// The second method's errors: 0, 2, 0, 4, -, -, 0, 87.75 / 1.5, 0, -, -,
// then 0.5 four times.
TestScene SmallScene() {
  return {
      "small",
      8,
      2,
      {1, 1, 2, 0.5f, 90, kInf, 3, 89.75f, 1, 2, 95, 1, 2, 2, 2, 2},
      {1, 1.5f, 4, 4.5f, 1, 1, kNaN, 2, 2, 7, 0, 9, 2.25f, 2.25f, 2.25f, 2.25f},
      {1, 3, 2, 4.5f, 1, 1, 3, 2, 2.5f, 2, 0, 9, 2.5f, 2.5f, 2.5f, 2.5f},
      {255, 255, 255, 255, 255, 255, 255, 255, 128, 128, 128, 128, 128, 128,
       128, 128}};
}

// "wide", 100 × 1, wide enough for errors above 3 that are within 5 % of
// the true disparity: 3.5 at 80 (5 % is 4: no outlier), 4.5 at 80 and 3.5
// at 40 (outliers), 3 at 10 (not above 3), and 96 exact pixels at 50. Both
// methods reconstruct it alike.
TestScene WideScene() {
  TestScene scene{"wide",
                  100,
                  1,
                  std::vector<float>(100, 50),
                  std::vector<float>(100, 50),
                  {},
                  GrayImage(100, 255)};
  const float truths[] = {80, 80, 40, 10};
  const float reconstructions[] = {76.5f, 75.5f, 43.5f, 13};
  for (int i = 0; i < 4; ++i) {
    scene.ground_truth[i] = truths[i];
    scene.reconstruction[i] = reconstructions[i];
  }
  scene.other_reconstruction = scene.reconstruction;
  return scene;
}

// The options of most runs here, as arguments and as the library takes
// them; their keys in order.
const std::vector<std::string> kCustom = {
    "--thresholds",    "0.25,1,3", "--percentiles", "75,99.9", "--outlier-rate",
    "--max-disparity", "90"};
const char kCustomHeader[] =
    "coverage\tbad_0_25\tbad_1_0\tbad_3_0\td1\tavgerr\trms\ta75\ta99_9";

MetricOptions CustomOptions() {
  MetricOptions options;
  options.thresholds = {0.25f, 1, 3};
  options.percentiles = {PercentileOf(75), PercentileOf(99.9)};
  options.has_outlier_rate = true;
  options.max_disparity = 90;
  return options;
}

FloatImage Map(const TestScene& scene, const std::vector<float>& pixels) {
  FloatImage map;
  map.width = scene.width;
  map.height = scene.height;
  map.pixels.assign(pixels.begin(), pixels.end());
  return map;
}

// The folder form's benchmark of both scenes, each in its folder with
// r.pfm (method a), rb.pfm (method b), g.pfm and m.png.
struct MetricBenchmark {
  ScratchDirectory scratch;
  std::string root = scratch.File("bench");
  std::vector<TestScene> scenes = {SmallScene(), WideScene()};

  MetricBenchmark() {
    EXPECT_EQ(0, mkdir(root.c_str(), 0700));
    for (const TestScene& scene : scenes) {
      const std::string folder = root + "/" + scene.name;
      EXPECT_EQ(0, mkdir(folder.c_str(), 0700));
      const int32_t w = scene.width;
      const int32_t h = scene.height;
      EXPECT_TRUE(
          WriteFile(folder + "/g.pfm", PfmFile(w, h, scene.ground_truth)));
      EXPECT_TRUE(
          WriteFile(folder + "/r.pfm", PfmFile(w, h, scene.reconstruction)));
      EXPECT_TRUE(WriteFile(folder + "/rb.pfm",
                            PfmFile(w, h, scene.other_reconstruction)));
      EXPECT_TRUE(WriteGrayPng(folder + "/m.png", w, h, scene.mask));
    }
  }

  // The run of method a alone, with `more` arguments.
  RunResult Run(const std::vector<std::string>& options,
                std::vector<std::string> more = {}) const {
    std::vector<std::string> arguments = {
        root,    "--reconstruction", "r.pfm", "--ground-truth",
        "g.pfm", "--mask",           "m.png"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunBatchTool(arguments);
  }

  // The run of methods a and b.
  RunResult RunMethods(const std::vector<std::string>& options,
                       std::vector<std::string> more = {}) const {
    std::vector<std::string> arguments = {
        root,       "--method", "a=r.pfm",
        "--method", "b=rb.pfm", "--ground-truth",
        "g.pfm",    "--mask",   "m.png"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunBatchTool(arguments);
  }

  // Each scene's values of method a by the reference evaluation.
  std::vector<ReferenceValues> Reference(const MetricOptions& options) const {
    std::vector<ReferenceValues> values(scenes.size());
    for (size_t i = 0; i < scenes.size(); ++i) {
      EvaluateByReference(Map(scenes[i], scenes[i].reconstruction),
                          Map(scenes[i], scenes[i].ground_truth),
                          scenes[i].mask, options, &values[i]);
    }
    return values;
  }
};

// The weighted mean of two scenes of weight 1, as the tool sums them.
MetricValues MeanOf(const MetricValues& first, const MetricValues& second) {
  MetricValues mean;
  for (size_t m = 0; m < first.size(); ++m) {
    mean.push_back((0.0 + first[m] + second[m]) / 2);
  }
  return mean;
}

// The two tables as the tool prints them (numbers as a stream shows a
// double), under the header line `header`.
std::string Tables(const std::vector<TestScene>& scenes,
                   const std::vector<ReferenceValues>& values,
                   const std::string& header) {
  std::ostringstream out;
  const char* const kHeadings[] = {"Non-occluded:", "All:"};
  for (int b = 0; b < 2; ++b) {
    out << kHeadings[b] << "\nscene\t" << header << "\n";
    auto row = [&out](const std::string& name, const MetricValues& numbers) {
      out << name;
      for (const double number : numbers) out << '\t' << number;
      out << '\n';
    };
    const auto block =
        b == 0 ? &ReferenceValues::non_occluded : &ReferenceValues::all;
    // A block without pixels (full coverage of nothing: coverage 1 and an
    // infinite last percentile) is left out of its mean, and a note says so.
    std::vector<const MetricValues*> with_pixels;
    for (size_t i = 0; i < scenes.size(); ++i) {
      const MetricValues& scene = values[i].*block;
      row(scenes[i].name, scene);
      if (!(scene[0] == 1 && std::isinf(scene.back()))) {
        with_pixels.push_back(&scene);
      }
    }
    if (with_pixels.size() == 2) {
      row("weighted mean", MeanOf(*with_pixels[0], *with_pixels[1]));
    } else if (with_pixels.size() == 1) {
      row("weighted mean", MeanOf(*with_pixels[0], *with_pixels[0]));
    }
    const size_t left_out = scenes.size() - with_pixels.size();
    if (left_out > 0) {
      out << "Note: the weighted mean leaves out " << left_out
          << (left_out == 1 ? " scene" : " scenes")
          << " without a pixel in this block.\n";
    }
    out << '\n';
  }
  return out.str();
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> items;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, separator);) {
    items.push_back(item);
  }
  return items;
}

nlohmann::json BlockJson(const std::vector<std::string>& keys,
                         const MetricValues& values) {
  nlohmann::json block = nlohmann::json::object();
  for (size_t m = 0; m < keys.size(); ++m) {
    block[keys[m]] = std::isfinite(values[m]) ? nlohmann::json(values[m])
                                              : nlohmann::json(nullptr);
  }
  return block;
}

TEST(MetricOptionsTest, TablesCsvAndJsonFollowTheChosenKeys) {
  MetricBenchmark bench;
  const std::string json_path = bench.scratch.File("r.json");
  const std::string csv_path = bench.scratch.File("r.csv");
  const RunResult run =
      bench.Run(kCustom, {"--json", json_path, "--csv", csv_path});
  ASSERT_EQ(0, run.exit_status) << run.standard_error;
  EXPECT_EQ("", run.standard_error);
  const std::vector<ReferenceValues> reference =
      bench.Reference(CustomOptions());
  EXPECT_EQ(Tables(bench.scenes, reference, kCustomHeader),
            run.standard_output);

  // The hand-worked values of "small" (see SmallScene): 6 non-occluded
  // pixels evaluated (90 is not below the maximum), 5 of them covered,
  // with errors 0, 0.5, 2, 4 and 87.75; all pixels: 13 evaluated, 11
  // covered. d1 counts 4 (3 > 0.025) and 87.75, and in all 5 too.
  const nlohmann::json json = nlohmann::json::parse(ReadFile(json_path));
  const nlohmann::json& small = json["scenes"][0];
  EXPECT_EQ(5.0 / 6, small["non_occluded"]["coverage"]);
  EXPECT_EQ(4.0 / 5, small["non_occluded"]["bad_0_25"]);
  EXPECT_EQ(3.0 / 5, small["non_occluded"]["bad_1_0"]);
  EXPECT_EQ(2.0 / 5, small["non_occluded"]["bad_3_0"]);
  EXPECT_EQ(2.0 / 5, small["non_occluded"]["d1"]);
  EXPECT_EQ(11.0 / 13, small["all"]["coverage"]);
  EXPECT_EQ(3.0 / 11, small["all"]["d1"]);
  // 75 % of 5 is entry 3 of 0, 0.5, 2, 4, 87.75; 5 × 0.999f is below 5, so
  // a99_9 is entry 4.
  EXPECT_EQ(4, small["non_occluded"]["a75"]);
  EXPECT_EQ(87.75, small["non_occluded"]["a99_9"]);
  // "wide": an error above 3 counts in d1 only when above 5 % of the true
  // disparity too: 2 of 100, while 3 pixels are bad above 3. Its errors
  // end with 3, 3.5, 3.5, 4.5; 100 × 0.999f is 99.9, entry 99.
  const nlohmann::json& wide = json["scenes"][1];
  EXPECT_EQ(2.0 / 100, wide["all"]["d1"]);
  EXPECT_EQ(3.0 / 100, wide["all"]["bad_3_0"]);
  EXPECT_EQ(4.5, wide["all"]["a99_9"]);

  // The JSON: every block with exactly the keys, and the options.
  const std::vector<std::string> keys = Split(kCustomHeader, '\t');
  for (size_t i = 0; i < bench.scenes.size(); ++i) {
    SCOPED_TRACE(bench.scenes[i].name);
    EXPECT_EQ(BlockJson(keys, reference[i].non_occluded),
              json["scenes"][i]["non_occluded"]);
    EXPECT_EQ(BlockJson(keys, reference[i].all), json["scenes"][i]["all"]);
    // The counts, keyed as the fractions they make.
    const std::vector<std::string> count_keys = {
        "pixels", "covered", "bad_0_25", "bad_1_0", "bad_3_0", "d1"};
    for (const auto& block :
         {std::make_pair("non_occluded", &reference[i].non_occluded_block),
          std::make_pair("all", &reference[i].all_block)}) {
      nlohmann::json counts;
      for (size_t k = 0; k < count_keys.size(); ++k) {
        counts[count_keys[k]] = block.second->counts[k];
      }
      EXPECT_EQ(counts, json["scenes"][i]["counts"][block.first]);
    }
  }
  EXPECT_EQ(BlockJson(keys, MeanOf(reference[0].all, reference[1].all)),
            json["weighted_mean"]["all"]);
  // The options of the metrics among those that change the numbers.
  nlohmann::json metric_options;
  for (const char* name :
       {"thresholds", "percentiles", "outlier_rate", "max_disparity"}) {
    metric_options[name] = json["options"][name];
  }
  EXPECT_EQ(nlohmann::json::parse(R"({"thresholds": [0.25, 1, 3],
                                      "percentiles": [75, 99.9],
                                      "outlier_rate": true,
                                      "max_disparity": 90})"),
            metric_options);

  // The CSV: the keys after scene, block and weight, each value the
  // shortest text of its double, then the counts.
  std::string csv = "scene,block,weight," + std::string(kCustomHeader) +
                    ",pixels,covered,bad_0_25_pixels,bad_1_0_pixels,"
                    "bad_3_0_pixels,d1_pixels\n";
  for (char& c : csv) {
    if (c == '\t') c = ',';
  }
  for (size_t i = 0; i < bench.scenes.size(); ++i) {
    for (const auto& block :
         {std::make_pair("non_occluded", &reference[i].non_occluded),
          std::make_pair("all", &reference[i].all)}) {
      csv += bench.scenes[i].name + "," + block.first + ",1";
      for (const double value : *block.second) csv += "," + ShortestText(value);
      const ReferenceBlock& counted = block.first == std::string("all")
                                          ? reference[i].all_block
                                          : reference[i].non_occluded_block;
      for (const uint64_t count : counted.counts) {
        csv += "," + std::to_string(count);
      }
      csv += "\n";
    }
  }
  EXPECT_EQ(csv, ReadFile(csv_path));
}

// Each option alone changes only its own keys and values; the accepted
// edges of a plain decimal ("0", ".5", "3.") read as the numbers they show.
TEST(MetricOptionsTest, EachOptionChangesOnlyItsOwnKeys) {
  MetricBenchmark bench;
  const MetricOptions defaults;
  struct Case {
    std::vector<std::string> arguments;
    const char* header;
    std::vector<float> thresholds;  // the defaults when empty
    std::vector<double> percentiles;
    bool has_outlier_rate;
    float max_disparity;
  };
  const Case kCases[] = {
      {{"--thresholds", "3"},
       "coverage\tbad_3_0\tavgerr\trms\ta50\ta90\ta95\ta99",
       {3},
       {},
       false,
       kInf},
      {{"--percentiles", "99.99"},
       "coverage\tbad_0_5\tbad_1_0\tbad_2_0\tbad_4_0\tavgerr\trms\ta99_99",
       {},
       {99.99},
       false,
       kInf},
      {{"--outlier-rate"},
       "coverage\tbad_0_5\tbad_1_0\tbad_2_0\tbad_4_0\td1\tavgerr\trms\ta50"
       "\ta90\ta95\ta99",
       {},
       {},
       true,
       kInf},
      // Pixel 7 of "small" (89.75) is no longer evaluated.
      {{"--max-disparity", "89.75"},
       "coverage\tbad_0_5\tbad_1_0\tbad_2_0\tbad_4_0\tavgerr\trms\ta50\ta90"
       "\ta95\ta99",
       {},
       {},
       false,
       89.75f},
      // No pixel has ground truth below 0.5: every block is empty.
      {{"--thresholds", "0,.5,3.", "--max-disparity", ".5"},
       "coverage\tbad_0_0\tbad_0_5\tbad_3_0\tavgerr\trms\ta50\ta90\ta95\ta99",
       {0, 0.5f, 3},
       {},
       false,
       0.5f},
      {{"--thresholds", "0.25", "--percentiles", "0.5,50.25", "--max-disparity",
        "3."},
       "coverage\tbad_0_25\tavgerr\trms\ta0_5\ta50_25",
       {0.25f},
       {0.5, 50.25},
       false,
       3},
  };
  const std::string json_path = bench.scratch.File("edge.json");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.header);
    MetricOptions options;
    if (!c.thresholds.empty()) options.thresholds = c.thresholds;
    if (!c.percentiles.empty()) {
      options.percentiles.clear();
      for (const double p : c.percentiles) {
        options.percentiles.push_back(PercentileOf(p));
      }
    }
    options.has_outlier_rate = c.has_outlier_rate;
    options.max_disparity = c.max_disparity;
    const RunResult run = bench.Run(c.arguments, {"--json", json_path});
    ASSERT_EQ(0, run.exit_status) << run.standard_error;
    EXPECT_EQ(Tables(bench.scenes, bench.Reference(options), c.header),
              run.standard_output);
    const nlohmann::json json = nlohmann::json::parse(ReadFile(json_path));
    EXPECT_EQ(c.has_outlier_rate, json["options"]["outlier_rate"]);
    if (std::isinf(c.max_disparity)) {
      EXPECT_TRUE(json["options"]["max_disparity"].is_null());
    } else {
      EXPECT_EQ(c.max_disparity, json["options"]["max_disparity"]);
    }
  }
}

// One byte per pixel of a label image: W good or not covered, K bad
// non-occluded, G bad occluded, X no ground truth (see kLabelColors); for
// the comparison W neither bad, K both, O only the first, T only the
// second, N not evaluated (see kComparisonColors).
std::vector<uint8_t> Pixels(const std::string& letters) {
  std::vector<uint8_t> bytes;
  for (const char letter : letters) {
    const uint8_t* color = nullptr;
    static const uint8_t kWhite[3] = {255, 255, 255};
    static const uint8_t kBlack[3] = {0, 0, 0};
    static const uint8_t kGrey[3] = {128, 128, 128};
    static const uint8_t kBlue[3] = {0, 0, 255};
    static const uint8_t kOrange[3] = {230, 80, 0};
    static const uint8_t kTeal[3] = {0, 150, 200};
    static const uint8_t kLight[3] = {200, 200, 200};
    switch (letter) {
      case 'W':
        color = kWhite;
        break;
      case 'K':
        color = kBlack;
        break;
      case 'G':
        color = kGrey;
        break;
      case 'X':
        color = kBlue;
        break;
      case 'O':
        color = kOrange;
        break;
      case 'T':
        color = kTeal;
        break;
      default:
        color = kLight;
    }
    bytes.insert(bytes.end(), color, color + 3);
  }
  return bytes;
}

TEST(MetricOptionsTest, TheBadPixelImagesAreThoseOfTheThresholds) {
  MetricBenchmark bench;
  const std::string images = bench.scratch.File("images");
  const RunResult run =
      bench.Run(kCustom, {"--visualizations", images, "--training"});
  ASSERT_EQ(0, run.exit_status) << run.standard_error;
  // No bad_0_5.png, bad_2_0.png or bad_4_0.png: those thresholds are not
  // asked for.
  EXPECT_EQ((std::vector<std::string>{"abs_errors.png", "bad_0_25.png",
                                      "bad_1_0.png", "bad_3_0.png",
                                      "reconstruction.png", "sgn_errors.png"}),
            ListDirectory(images + "/small"));
  // The errors of SmallScene: pixels 4 and 10 have ground truth at or
  // above 90 and show as none; 6 and 11 are not covered.
  struct Image {
    const char* file;
    const char* pixels;
  };
  const Image kImages[] = {
      {"bad_0_25.png",
       "WKKKXXWK"
       "GGXWWWWW"},
      {"bad_1_0.png",
       "WWKKXXWK"
       "WGXWWWWW"},
      {"bad_3_0.png",
       "WWWKXXWK"
       "WGXWWWWW"},
  };
  for (const Image& image : kImages) {
    SCOPED_TRACE(image.file);
    EXPECT_TRUE(PngHolds(images + "/small/" + image.file, 8, 2,
                         PNG_COLOR_TYPE_RGB, Pixels(image.pixels)));
  }
}

// Two methods with thresholds without 2: the ranking ranks by every key,
// by the first threshold's unless told, and the comparison image is drawn
// at the middle threshold, 1.
TEST(MetricOptionsTest, MethodsRankAndCompareByTheChosenKeys) {
  MetricBenchmark bench;
  const std::string report = bench.scratch.File("report");
  const RunResult run = bench.RunMethods(kCustom, {"--report", report});
  ASSERT_EQ(0, run.exit_status) << run.standard_error;
  const std::string& out = run.standard_output;
  const std::string header = "scene\t" + std::string(kCustomHeader) + "\n";
  EXPECT_EQ(0u, out.find("Method a:\nNon-occluded:\n" + header));
  // The ranking's lines, each block with every key in order.
  const size_t ranking = out.find("Ranking:\nkey\ta\ta rank\tb\tb rank\n");
  ASSERT_NE(std::string::npos, ranking);
  const std::vector<std::string> lines =
      Split(out.substr(ranking, out.find("\n\n", ranking) - ranking), '\n');
  std::vector<std::string> names;
  for (size_t l = 2; l < lines.size(); ++l) {
    names.push_back(lines[l].substr(0, lines[l].find('\t')));
  }
  std::vector<std::string> expected;
  for (const char* block : {"non_occluded.", "all."}) {
    for (const std::string& key : Split(kCustomHeader, '\t')) {
      expected.push_back(block + key);
    }
  }
  EXPECT_EQ(expected, names);
  // b is bad above 0.25 at 3 of its 6 covered non-occluded pixels, a at 4
  // of 5; on "wide" they tie.
  EXPECT_NE(std::string::npos,
            out.find("Best by non_occluded.bad_0_25:\nscene\tbest\ta\tb\n"
                     "small\tb\t0.8\t0.5\nwide\ta, b\t0.04\t0.04\n\n"));

  // Both evaluated, so the comparison, at 1 (see SmallScene): only a is
  // bad at pixels 2 and 9, only b at 1 and 8 (1.5), both at 3 and 7; b's
  // 0.5 on 12 to 15 is bad only above 0.25, a's 2 at pixel 2 not above 3.
  EXPECT_TRUE(PngHolds(report + "/small/comparison.png", 8, 2,
                       PNG_COLOR_TYPE_RGB,
                       Pixels("WTOKNNWK"
                              "TONWWWWW")));
  EXPECT_EQ(
      (std::vector<std::string>{"abs_errors.png", "bad_0_25.png", "bad_1_0.png",
                                "bad_3_0.png", "ground_truth.png", "holes.png",
                                "reconstruction.png", "sgn_errors.png"}),
      ListDirectory(report + "/small/a"));

  // Another key to choose the best by, among those the options make.
  struct Case {
    const char* key;
    const char* best;
  };
  const Case kCases[] = {
      // a's outliers are 2 of 5, b's 2 of 6.
      {"non_occluded.d1", "small\tb\t0.4\t0.333333\nwide\ta, b\t0.02\t0.02\n"},
      // Both end with 87.75 at entry 10 of 11 and 11 of 12.
      {"all.a99_9", "small\ta, b\t87.75\t87.75\nwide\ta, b\t4.5\t4.5\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    const RunResult by = bench.RunMethods(kCustom, {"--rank-by", c.key});
    ASSERT_EQ(0, by.exit_status) << by.standard_error;
    EXPECT_NE(std::string::npos, by.standard_output.find(
                                     "Best by " + std::string(c.key) +
                                     ":\nscene\tbest\ta\tb\n" + c.best + "\n"));
  }
}

// The data the page's script builds from: the keys, the images and the
// thresholds of the run, the comparison's threshold and the ranking's key.
TEST(MetricOptionsTest, TheReportCarriesTheChosenKeysAndImages) {
  MetricBenchmark bench;
  const std::string report = bench.scratch.File("report");
  const RunResult run =
      bench.RunMethods(kCustom, {"--report", report, "--rank-by", "all.d1"});
  ASSERT_EQ(0, run.exit_status) << run.standard_error;
  const std::string page = ReadFile(report + "/index.html");
  const std::string open =
      "<script type=\"application/json\" id=\"report-data\">";
  const size_t begin = page.find(open) + open.size();
  const nlohmann::json data = nlohmann::json::parse(
      page.substr(begin, page.find("</script>", begin) - begin));
  const std::vector<std::string> keys = Split(kCustomHeader, '\t');
  ASSERT_EQ(keys.size(), data["keys"].size());
  for (size_t k = 0; k < keys.size(); ++k) {
    EXPECT_EQ(keys[k], data["keys"][k]["key"]);
    EXPECT_EQ(k == 0, data["keys"][k]["higher"]) << keys[k];
  }
  EXPECT_EQ(nlohmann::json::parse("[0.25, 1, 3]"), data["thresholds"]);
  std::vector<std::string> bad_pixel_files;
  for (const nlohmann::json& image : data["images"]) {
    if (image["threshold"] < 0) continue;
    bad_pixel_files.push_back(image["file"].get<std::string>());
    // The page opens on the comparison's threshold.
    EXPECT_EQ(image["file"] == "bad_1_0.png", image["shown"]) << image["file"];
  }
  EXPECT_EQ(
      (std::vector<std::string>{"bad_0_25.png", "bad_1_0.png", "bad_3_0.png"}),
      bad_pixel_files);
  EXPECT_EQ(1, data["comparison"]["threshold"]);
  EXPECT_EQ("all.d1", data["ranking"]["by"]);
  // A value per key in each block of each run, and a rank per block and
  // key.
  const nlohmann::json& small = data["scenes"][0];
  EXPECT_TRUE(small["comparison"]);
  for (const nlohmann::json& block : small["runs"][0]["values"]) {
    EXPECT_EQ(keys.size(), block.size());
  }
  EXPECT_EQ(2 * keys.size(), data["ranking"]["ranks"].size());
  EXPECT_NE(std::string::npos, page.find("Comparison (bad above 1):"));
}

// An image over an input is found by the names the thresholds give: a
// mask named bad_0_25.png is replaced by that image only when 0.25 is a
// threshold, one named bad_0_5.png only when 0.5 is.
TEST(MetricOptionsTest, ImagesOverInputsAreThoseOfTheThresholds) {
  MetricBenchmark bench;
  struct Case {
    const char* mask;
    std::vector<std::string> options;
    int exit_status;
  };
  const Case kCases[] = {
      {"bad_0_25.png", {"--thresholds", "0.25,1"}, 2},
      {"bad_0_25.png", {"--thresholds", "1,3"}, 0},
      {"bad_0_5.png", {"--thresholds", "0.25,1"}, 0},
      {"bad_0_5.png", {}, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.mask) + " " +
                 (c.options.empty() ? "" : c.options[1]));
    const std::string small = bench.root + "/small/" + c.mask;
    for (const TestScene& scene : bench.scenes) {
      ASSERT_TRUE(WriteGrayPng(bench.root + "/" + scene.name + "/" + c.mask,
                               scene.width, scene.height, scene.mask));
    }
    const std::string mask = ReadFile(small);
    std::vector<std::string> arguments = {
        bench.root, "--reconstruction", "r.pfm", "--ground-truth",
        "g.pfm",    "--mask",           c.mask,  "--visualizations",
        bench.root, "--training"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const RunResult run = RunBatchTool(arguments);
    EXPECT_EQ(c.exit_status, run.exit_status);
    if (c.exit_status == 2) {
      EXPECT_EQ("", run.standard_output);
      EXPECT_EQ(
          "An image of scene small would replace the mask of scene small: " +
              small + " is " + small + "\n",
          run.standard_error);
    } else {
      EXPECT_EQ("", run.standard_error);
    }
    EXPECT_EQ(mask, ReadFile(small));
  }
}

// Each refused value, with its one line before the usage and status 2;
// nothing is written.
TEST(MetricOptionsTest, RefusesValuesThatAreNotPlainAscendingDecimals) {
  MetricBenchmark bench;
  const std::string thresholds =
      "disparity-eval-batch: --thresholds takes 1 to 12 strictly ascending "
      "numbers joined by commas, such as 1,2,3,5: ";
  const std::string percentiles =
      "disparity-eval-batch: --percentiles takes 1 to 12 strictly ascending "
      "numbers above 0 and below 100 joined by commas, such as 50,90,99.9: ";
  const std::string max_disparity =
      "disparity-eval-batch: --max-disparity takes a number above 0, such as "
      "192: ";
  const std::string digits(400, '9');
  // The usage follows the line.
  const std::string kUsage = "Usage: disparity-eval-batch --manifest FILE";
  struct Case {
    std::string option;
    std::string value;
    std::string message;  // the value follows, but for an empty one
  };
  const Case kCases[] = {
      {"--thresholds", "",
       "disparity-eval-batch: empty value for --thresholds"},
      {"--thresholds", "1,,2", thresholds},
      {"--thresholds", "1,", thresholds},
      {"--thresholds", "2,1", thresholds},
      {"--thresholds", "1,1", thresholds},
      // 1 and 1.00000001 are one float.
      {"--thresholds", "1,1.00000001", thresholds},
      {"--thresholds", "-1", thresholds},
      {"--thresholds", "+1", thresholds},
      {"--thresholds", "1e3", thresholds},
      {"--thresholds", "0x10", thresholds},
      {"--thresholds", "inf", thresholds},
      {"--thresholds", "nan", thresholds},
      {"--thresholds", " 1", thresholds},
      {"--thresholds", ".", thresholds},
      {"--thresholds", "1.2.3", thresholds},
      {"--thresholds", digits, thresholds},
      {"--thresholds", "1,2,3,4,5,6,7,8,9,10,11,12,13", thresholds},
      {"--percentiles", "",
       "disparity-eval-batch: empty value for --percentiles"},
      {"--percentiles", "0", percentiles},
      {"--percentiles", "100", percentiles},
      {"--percentiles", "50,50", percentiles},
      {"--percentiles", "90,50", percentiles},
      // Read as a double, it is 100.
      {"--percentiles", "99.99999999999999999", percentiles},
      {"--percentiles", "1e1", percentiles},
      {"--percentiles", "1,2,3,4,5,6,7,8,9,10,11,12,13", percentiles},
      {"--max-disparity", "0", max_disparity},
      {"--max-disparity", "0.0", max_disparity},
      {"--max-disparity", "-5", max_disparity},
      {"--max-disparity", "abc", max_disparity},
      {"--max-disparity", "1e2", max_disparity},
      {"--max-disparity", digits, max_disparity},
      // Nearest to 10^-400 is the float 0.
      {"--max-disparity", "0." + std::string(399, '0') + "1", max_disparity},
  };
  const std::string json = bench.scratch.File("refused.json");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.option + " \"" + c.value.substr(0, 40) + "\"");
    const RunResult run = bench.Run({c.option, c.value, "--json", json});
    EXPECT_EQ(2, run.exit_status);
    EXPECT_EQ("", run.standard_output);
    const std::string expected =
        c.message + (c.message.back() == ' ' ? c.value : "") + "\n" + kUsage;
    EXPECT_EQ(expected, run.standard_error.substr(0, expected.size()));
    EXPECT_FALSE(FileExists(json));
  }
}

// A key the options do not make, given before or after them, and the
// message's example, which is the run's default key.
TEST(MetricOptionsTest, RankByTakesOnlyTheKeysOfTheRun) {
  MetricBenchmark bench;
  struct Case {
    std::vector<std::string> arguments;
    std::string first_line;
  };
  const std::string message =
      "disparity-eval-batch: --rank-by takes BLOCK.KEY, such as ";
  const Case kCases[] = {
      {{"--thresholds", "1,3", "--rank-by", "all.bad_2_0"},
       message + "non_occluded.bad_1_0: all.bad_2_0"},
      {{"--rank-by", "all.bad_2_0", "--thresholds", "1,3"},
       message + "non_occluded.bad_1_0: all.bad_2_0"},
      {{"--rank-by", "all.d1"}, message + "non_occluded.bad_2_0: all.d1"},
      {{"--rank-by", "all.a99_9", "--percentiles", "99"},
       message + "non_occluded.bad_2_0: all.a99_9"},
      {{"--rank-by", "all.a50", "--percentiles", "50.5"},
       message + "non_occluded.bad_2_0: all.a50"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.first_line);
    const RunResult run = bench.RunMethods(c.arguments);
    EXPECT_EQ(2, run.exit_status);
    EXPECT_EQ("", run.standard_output);
    EXPECT_EQ(c.first_line,
              run.standard_error.substr(0, run.standard_error.find('\n')));
  }
}

}  // namespace
