// End-to-end runs of disparity-eval-batch with its further blocks and
// fields: --scaled-reconstructions, --fill-holes, --region,
// --disparity-bins and --runtime, alone and all at once, on scenes small
// enough that the printed numbers are worked out by hand below.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <tuple>

#include "util/file_util.h"
#include "util/image_util.h"
#include "util/process_util.h"

namespace {

const std::string kExample =
    std::string(DISPARITY_EVAL_SOURCE_DIR) + "/examples/benchmark";

constexpr float H = std::numeric_limits<float>::infinity();  // a hole
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// A benchmark folder; each scene folder holds r.pfm, gt.pfm and m.png.
struct Benchmark {
  ScratchDirectory scratch;
  std::string root = scratch.File("bench");

  Benchmark() { EXPECT_EQ(0, mkdir(root.c_str(), 0700)); }

  std::string Path(const std::string& scene, const std::string& file) const {
    return root + "/" + scene + "/" + file;
  }

  // A scene whose maps are row by row, `width` and `reconstruction_width`
  // pixels wide, the mask of the ground truth's size.
  void AddScene(const std::string& name, int32_t reconstruction_width,
                const std::vector<float>& reconstruction, int32_t width,
                const std::vector<float>& ground_truth,
                const std::vector<uint8_t>& mask) {
    EXPECT_EQ(0, mkdir((root + "/" + name).c_str(), 0700));
    const int32_t height = static_cast<int32_t>(ground_truth.size()) / width;
    AddMap(name, "r.pfm", reconstruction_width, reconstruction);
    EXPECT_TRUE(
        WriteFile(Path(name, "gt.pfm"), PfmFile(width, height, ground_truth)));
    EXPECT_TRUE(WriteGrayPng(Path(name, "m.png"), width, height, mask));
  }

  void AddMap(const std::string& scene, const std::string& file, int32_t width,
              const std::vector<float>& pixels) {
    const int32_t height = static_cast<int32_t>(pixels.size()) / width;
    EXPECT_TRUE(WriteFile(Path(scene, file), PfmFile(width, height, pixels)));
  }

  void AddMask(const std::string& scene, const std::string& file,
               uint32_t width, const std::vector<uint8_t>& mask) {
    const uint32_t height = static_cast<uint32_t>(mask.size()) / width;
    EXPECT_TRUE(WriteGrayPng(Path(scene, file), width, height, mask));
  }

  void AddText(const std::string& scene, const std::string& file,
               const std::string& text) {
    EXPECT_TRUE(WriteFile(Path(scene, file), text));
  }

  RunResult Run(std::vector<std::string> more) const {
    std::vector<std::string> arguments = {
        root,     "--reconstruction", "r.pfm", "--ground-truth",
        "gt.pfm", "--mask",           "m.png"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunBatchTool(arguments);
  }
};

// The table under `heading` in the tool's output, from its heading line to
// the empty line after it; empty when there is none.
std::string Table(const std::string& output, const std::string& heading) {
  const std::string line = heading + ":\n";
  size_t start =
      output.compare(0, line.size(), line) == 0 ? 0 : output.find("\n" + line);
  if (start == std::string::npos) return "";
  if (start > 0) ++start;
  const size_t end = output.find("\n\n", start);
  return output.substr(start, end == std::string::npos ? end : end + 2 - start);
}

// The rows of a table, without its heading line.
std::string Rows(const std::string& table) {
  return table.substr(table.find('\n') + 1);
}

// Every heading line of the output, without its colon.
std::vector<std::string> Headings(const std::string& output) {
  std::vector<std::string> headings;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == ':') {
      headings.push_back(line.substr(0, line.size() - 1));
    }
  }
  return headings;
}

// The CSV's lines that begin with `prefix`.
std::vector<std::string> CsvLines(const std::string& csv,
                                  const std::string& prefix) {
  std::vector<std::string> found;
  std::istringstream lines(csv);
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
  }
  return found;
}

// The fields of a CSV line after the first `count`.
std::string FieldsAfter(const std::string& line, int count) {
  size_t at = 0;
  for (int i = 0; i < count; ++i) at = line.find(',', at) + 1;
  return line.substr(at);
}

const char kKeys[] =
    "scene\tcoverage\tbad_0_5\tbad_1_0\tbad_2_0\tbad_4_0\tavgerr\trms\ta50\t"
    "a90\ta95\ta99\n";

// The scenes of ScaledReconstructionSceneTest: "half" is 4 × 3 of an 8 × 6
// ground truth of 6 (its top two rows occluded), "quarter" 4 × 1 of 16 × 4,
// "full" of the ground truth's size; "odd" is 3 × 3 of 8 × 6.
void AddScaledScenes(Benchmark* bench) {
  std::vector<uint8_t> mask(48, 255);
  std::fill(mask.begin(), mask.begin() + 16, 128);
  bench->AddScene("half", 4,
                  {3, 2.5f, 4.25f, H,  //
                   3, 3, 3, 3,         //
                   -4, 3.5f, 3, 3.25f},
                  8, std::vector<float>(48, 6), mask);
  bench->AddScene("quarter", 4, {1.5f, 1.75f, 4, 4.25f}, 16,
                  std::vector<float>(64, 6), std::vector<uint8_t>(64, 255));
  bench->AddScene("full", 8, std::vector<float>(48, 6.5f), 8,
                  std::vector<float>(48, 6), std::vector<uint8_t>(48, 255));
  bench->AddScene("odd", 3, std::vector<float>(9, 3), 8,
                  std::vector<float>(48, 6), std::vector<uint8_t>(48, 255));
}

TEST(BatchScaledReconstructionsTest, HalfAndQuarterSizesAreScoredEnlarged) {
  Benchmark bench;
  AddScaledScenes(&bench);
  const std::string json = bench.scratch.File("r.json");
  const std::string csv = bench.scratch.File("r.csv");
  const RunResult run =
      bench.Run({"--scaled-reconstructions", "--json", json, "--csv", csv});
  EXPECT_EQ(1, run.exit_status);
  EXPECT_EQ(
      "odd: Reconstruction image size (3x3) does not fit the ground truth "
      "image size (8x6), nor its half (4x3) or its quarter (2 by 1 or 2).\n",
      run.standard_error);
  // half: 40 of 48 covered, errors 24 × 0, 4 × 0.5, 8 × 1, 4 × 14 (mean
  // 66/40, RMS √(793/40) = 4.45253); quarter: 48 of 64, 16 × 0, 16 × 1,
  // 16 × 10 (mean 176/48, RMS √(1616/48) = 5.8023). full: every error 0.5.
  // The weighted mean row averages the three scenes.
  const std::string all = Table(run.standard_output, "All");
  EXPECT_NE(std::string::npos,
            all.find("\nfull\t1\t0\t0\t0\t0\t0.5\t0.5\t0.5\t0.5\t0.5\t0.5\n"
                     "half\t0.833333\t0.3\t0.1\t0.1\t0.1\t1.65\t4.45253\t0\t14"
                     "\t14\t14\n"
                     "quarter\t0.75\t0.666667\t0.333333\t0.333333\t0.333333\t"
                     "3.66667\t5.8023\t1\t10\t10\t10\n"))
      << all;
  // half's non-occluded lower rows: 32 covered, 20 × 0, 4 × 0.5, 4 × 1,
  // 4 × 14 (mean 62/32, RMS √(789/32) = 4.96551).
  EXPECT_NE(std::string::npos,
            Table(run.standard_output, "Non-occluded")
                .find("\nhalf\t1\t0.25\t0.125\t0.125\t0.125\t1.9375\t4.96551\t"
                      "0\t14\t14\t14\n"));
  EXPECT_EQ(
      "Scenes:\nscene\tscale\nfull\t1\nhalf\t2\nquarter\t4\n"
      "weighted mean\t-\n\n",
      Table(run.standard_output, "Scenes"));
  EXPECT_EQ((std::vector<std::string>{"Non-occluded", "All", "Scenes"}),
            Headings(run.standard_output));

  const std::string table = ReadFile(csv);
  EXPECT_EQ(0u, table.find("scene,block,weight,scale,coverage,bad_0_5,"));
  const std::vector<std::string> half = CsvLines(table, "half,");
  ASSERT_EQ(2u, half.size());
  EXPECT_EQ(0u, half[0].find("half,non_occluded,1,2,1,0.25,"));
  EXPECT_EQ(0u, half[1].find("half,all,1,2,0.8333333333333334,0.3,"));
  EXPECT_EQ(1u, CsvLines(table, "quarter,all,1,4,0.75,").size());

  const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
  EXPECT_TRUE(report["options"]["scaled_reconstructions"].get<bool>());
  ASSERT_EQ(4u, report["scenes"].size());
  EXPECT_EQ(1, report["scenes"][0]["scale"]);  // full
  EXPECT_EQ(2, report["scenes"][1]["scale"]);  // half
  EXPECT_EQ(66.0 / 40, report["scenes"][1]["all"]["avgerr"].get<double>());
  EXPECT_FALSE(report["scenes"][2]["evaluated"].get<bool>());  // odd
  EXPECT_FALSE(report["scenes"][2].contains("scale"));
  EXPECT_EQ(4, report["scenes"][3]["scale"]);  // quarter
  EXPECT_FALSE(report["weighted_mean"].contains("scale"));
}

// A reconstruction of `width` × `height` whose last column and last row
// hold `edge` and every other pixel `inner`.
std::vector<float> EdgedMap(int32_t width, int32_t height, float inner,
                            float edge) {
  std::vector<float> pixels(static_cast<size_t>(width) * height, inner);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (x == width - 1 || y == height - 1) {
        pixels[static_cast<size_t>(y) * width + x] = edge;
      }
    }
  }
  return pixels;
}

TEST(BatchScaledReconstructionsTest, MiddleburySizesRoundedDownOrUp) {
  // Two ground truths of 8 everywhere, of ArtL's full size 1390 × 1110 and
  // of 741 × 497, shared by a manifest's scenes. Each reconstruction holds
  // the true disparity over the factor but for its last column and row,
  // whose values enlarge to 12 (error 4: bad at 2, not at 4) or, for the
  // half of ArtL, to 10 (error 2: bad at 1 only). The enlarged last column
  // and row span the columns and rows from f × (w - 1) or f × (h - 1) to
  // the ground truth's last, so the bad pixels are c × H + r × W - c × r
  // for c such columns and r such rows:
  //   347 × 277 at 1/4: 1390 - 1384 = 6 columns, 1110 - 1104 = 6 rows:
  //     6 × 1110 + 6 × 1390 - 36 = 14964 (the last ones repeated);
  //   348 × 278 at 1/4: 2 and 2 (cut): 2 × 1110 + 2 × 1390 - 4 = 4996;
  //   347 × 278 at 1/4: 6 and 2: 6660 + 2780 - 12 = 9428;
  //   695 × 555 at 1/2: 2 and 2: 4996 (exact);
  //   370 × 248 at 1/2 of 741 × 497: 3 and 3: 1491 + 2223 - 9 = 3705;
  //   371 × 249: 1 and 1: 497 + 741 - 1 = 1237;
  //   370 × 249: 3 and 1: 1491 + 741 - 3 = 2229.
  ScratchDirectory scratch;
  const std::string art = scratch.File("art.pfm");
  const std::string small = scratch.File("small.pfm");
  ASSERT_TRUE(
      WriteFile(art, PfmFile(1390, 1110, std::vector<float>(1390 * 1110, 8))));
  ASSERT_TRUE(WriteGrayPng(scratch.File("art_mask.png"), 1390, 1110,
                           std::vector<uint8_t>(1390 * 1110, 255)));
  ASSERT_TRUE(
      WriteFile(small, PfmFile(741, 497, std::vector<float>(741 * 497, 8))));
  ASSERT_TRUE(WriteGrayPng(scratch.File("small_mask.png"), 741, 497,
                           std::vector<uint8_t>(741 * 497, 255)));
  struct Case {
    const char* scene;
    int32_t width;
    int32_t height;
    bool is_art;
    int32_t factor;
    uint64_t bad;
  };
  const Case kCases[] = {
      {"art_quarter_down", 347, 277, true, 4, 14964},
      {"art_quarter_up", 348, 278, true, 4, 4996},
      {"art_quarter_mixed", 347, 278, true, 4, 9428},
      {"art_half", 695, 555, true, 2, 4996},
      {"small_half_down", 370, 248, false, 2, 3705},
      {"small_half_up", 371, 249, false, 2, 1237},
      {"small_half_mixed", 370, 249, false, 2, 2229},
      {"art_half_short", 694, 555, true, 2, 0},
      {"art_quarter_short", 346, 277, true, 4, 0},
  };
  std::string manifest = "scene\treconstruction\tground_truth\tmask\n";
  for (const Case& c : kCases) {
    const float factor = static_cast<float>(c.factor);
    const float edge = c.factor == 2 && c.is_art ? 5 : 12 / factor;
    const std::string path = scratch.File(std::string(c.scene) + ".pfm");
    ASSERT_TRUE(WriteFile(
        path, PfmFile(c.width, c.height,
                      EdgedMap(c.width, c.height, 8 / factor, edge))));
    const std::string truth = c.is_art ? "art" : "small";
    manifest += std::string(c.scene) + "\t" + path + "\t" +
                scratch.File(truth + ".pfm") + "\t" +
                scratch.File(truth + "_mask.png") + "\n";
  }
  ASSERT_TRUE(WriteFile(scratch.File("manifest.tsv"), manifest));
  const std::string json = scratch.File("r.json");
  const RunResult run =
      RunBatchTool({"--manifest", scratch.File("manifest.tsv"),
                    "--scaled-reconstructions", "--json", json, "--jobs", "2"});
  EXPECT_EQ(1, run.exit_status);
  EXPECT_EQ(
      "art_half_short: Reconstruction image size (694x555) does not fit the "
      "ground truth image size (1390x1110), nor its half (695x555) or its "
      "quarter (347 or 348 by 277 or 278).\n"
      "art_quarter_short: Reconstruction image size (346x277) does not fit "
      "the ground truth image size (1390x1110), nor its half (695x555) or "
      "its quarter (347 or 348 by 277 or 278).\n",
      run.standard_error);
  const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
  ASSERT_EQ(9u, report["scenes"].size());
  for (size_t i = 0; i < 9; ++i) {
    const Case& c = kCases[i];
    SCOPED_TRACE(c.scene);
    const nlohmann::json& scene = report["scenes"][i];
    if (c.bad == 0) {
      EXPECT_FALSE(scene["evaluated"].get<bool>());
      continue;
    }
    const double pixels = c.is_art ? 1390.0 * 1110 : 741.0 * 497;
    const double fraction = static_cast<double>(c.bad) / pixels;
    const bool is_error_two = c.factor == 2 && c.is_art;
    EXPECT_EQ(c.factor, scene["scale"]);
    const nlohmann::json& all = scene["all"];
    EXPECT_EQ(1, all["coverage"].get<double>());
    EXPECT_EQ(fraction, all["bad_1_0"].get<double>());
    EXPECT_EQ(is_error_two ? 0 : fraction, all["bad_2_0"].get<double>());
    EXPECT_EQ(0, all["bad_4_0"].get<double>());
    EXPECT_EQ((is_error_two ? 2.0 : 4.0) * c.bad / pixels,
              all["avgerr"].get<double>());
    EXPECT_EQ(scene["all"], scene["non_occluded"]);
  }
}

TEST(BatchScaledReconstructionsTest, WithoutTheOptionSmallerMapsAreRefused) {
  Benchmark bench;
  AddScaledScenes(&bench);
  const RunResult run = bench.Run({});
  EXPECT_EQ(1, run.exit_status);
  EXPECT_EQ(
      "half: Reconstruction image size (4x3) does not fit the ground truth "
      "image size (8x6).\n"
      "odd: Reconstruction image size (3x3) does not fit the ground truth "
      "image size (8x6).\n"
      "quarter: Reconstruction image size (4x1) does not fit the ground truth "
      "image size (16x4).\n",
      run.standard_error);
  EXPECT_EQ(
      std::string("All:\n") + kKeys +
          "full\t1\t0\t0\t0\t0\t0.5\t0.5\t0.5\t0.5\t0.5\t0.5\n"
          "weighted mean\t1\t0\t0\t0\t0\t0.5\t0.5\t0.5\t0.5\t0.5\t0.5\n\n",
      Table(run.standard_output, "All"));
  EXPECT_EQ("", Table(run.standard_output, "Scenes"));
}

// The scenes of FillHolesSceneTest: "holes" (5 × 6, holes at row ends,
// between covered pixels, beyond ±5 and in four whole rows) and "empty",
// whose one covered-looking value is beyond ±3.
void AddHoleScenes(Benchmark* bench) {
  std::vector<float> truth(30, 2);
  truth[25] = H;
  std::vector<uint8_t> mask(30, 128);
  std::fill(mask.begin(), mask.begin() + 15, 255);
  mask[25] = 0;
  bench->AddScene("holes", 5, {H, 3,    H, H,  1,   //
                               H, kNan, H, H,  -H,  //
                               H, H,    H, H,  H,   //
                               H, H,    H, H,  H,   //
                               2, kNan, 9, 4,  H,   //
                               H, H,    H, -6, kNan},
                  5, truth, mask);
  bench->AddScene("empty", 3, {H, 7, kNan}, 3, {1, 2, 3}, {255, 255, 128});
}

TEST(BatchFillHolesTest, FilledThenEstimatedBlocksAndTheDensity) {
  Benchmark bench;
  AddHoleScenes(&bench);
  const std::string json = bench.scratch.File("r.json");
  const std::string csv = bench.scratch.File("r.csv");
  const RunResult run =
      bench.Run({"--fill-holes", "--json", json, "--csv", csv});
  EXPECT_EQ(0, run.exit_status) << run.standard_error;
  const std::string plain_json = bench.scratch.File("plain.json");
  const std::string plain_csv = bench.scratch.File("plain.csv");
  const RunResult plain = bench.Run({"--json", plain_json, "--csv", plain_csv});
  EXPECT_EQ(0, plain.exit_status) << plain.standard_error;
  const std::string& out = run.standard_output;

  EXPECT_EQ((std::vector<std::string>{"Non-occluded, filled", "All, filled",
                                      "Non-occluded, estimated",
                                      "All, estimated", "Scenes"}),
            Headings(out));
  // The filled "holes" has every pixel covered: over the 29 with ground
  // truth, 10 × 0, 13 × 1, 6 × 2 (mean 25/29, RMS √(37/29) = 1.12954); the
  // upper rows 2 × 0 and 13 × 1. "empty" is left as it is: nothing covered.
  EXPECT_EQ(std::string("All, filled:\n") + kKeys +
                "empty\t0\t1\t1\t1\t1\tinf\tinf\tinf\tinf\tinf\tinf\n"
                "holes\t1\t0.655172\t0.206897\t0\t0\t0.862069\t1.12954\t1\t2\t"
                "2\t2\n"
                "weighted mean\t0.5\t0.827586\t0.603448\t0.5\t0.5\tinf\tinf\t"
                "inf\tinf\tinf\tinf\n\n",
            Table(out, "All, filled"));
  EXPECT_NE(std::string::npos,
            Table(out, "Non-occluded, filled")
                .find("\nholes\t1\t0.866667\t0\t0\t0\t0.866667\t0.930949\t1\t1"
                      "\t1\t1\n"));
  // The estimated tables are the run's without --fill-holes.
  EXPECT_EQ(Rows(Table(plain.standard_output, "Non-occluded")),
            Rows(Table(out, "Non-occluded, estimated")));
  EXPECT_EQ(Rows(Table(plain.standard_output, "All")),
            Rows(Table(out, "All, estimated")));
  // The density is the estimated coverage of all pixels: 4 of 29, and 0.
  EXPECT_EQ(
      "Scenes:\nscene\tdensity\nempty\t0\nholes\t0.137931\n"
      "weighted mean\t0.0689655\n\n",
      Table(out, "Scenes"));

  const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
  const nlohmann::json before = nlohmann::json::parse(ReadFile(plain_json));
  EXPECT_TRUE(report["options"]["fill_holes"].get<bool>());
  const nlohmann::json& holes = report["scenes"][1];
  EXPECT_EQ("holes", holes["scene"]);
  EXPECT_FALSE(holes.contains("all"));
  EXPECT_EQ(19.0 / 29, holes["filled"]["all"]["bad_0_5"].get<double>());
  EXPECT_EQ(25.0 / 29, holes["filled"]["all"]["avgerr"].get<double>());
  EXPECT_EQ(4.0 / 29, holes["density"].get<double>());
  for (size_t s = 0; s < 2; ++s) {
    const nlohmann::json& scene = report["scenes"][s];
    EXPECT_EQ(before["scenes"][s]["all"], scene["estimated"]["all"]);
    EXPECT_EQ(before["scenes"][s]["non_occluded"],
              scene["estimated"]["non_occluded"]);
  }
  EXPECT_TRUE(report["scenes"][0]["filled"]["all"]["avgerr"].is_null());
  EXPECT_EQ(2.0 / 29, report["weighted_mean"]["density"].get<double>());
  EXPECT_EQ(before["weighted_mean"]["all"],
            report["weighted_mean"]["estimated"]["all"]);

  // The CSV: a line per block in the same order, the estimated ones the
  // plain run's with the density after the weight.
  const std::string table = ReadFile(csv);
  EXPECT_EQ(0u, table.find("scene,block,weight,density,coverage,"));
  const std::vector<std::string> lines = CsvLines(table, "holes,");
  ASSERT_EQ(4u, lines.size());
  EXPECT_EQ(0u, lines[0].find("holes,filled.non_occluded,1,"));
  EXPECT_EQ(0u, lines[1].find("holes,filled.all,1,0.13793103448275862,1,"));
  EXPECT_EQ(0u, lines[2].find("holes,estimated.non_occluded,1,"));
  EXPECT_EQ(0u, lines[3].find("holes,estimated.all,1,0.13793103448275862,"));
  const std::vector<std::string> before_lines =
      CsvLines(ReadFile(plain_csv), "holes,");
  ASSERT_EQ(2u, before_lines.size());
  EXPECT_EQ(FieldsAfter(before_lines[0], 3), FieldsAfter(lines[2], 4));
  EXPECT_EQ(FieldsAfter(before_lines[1], 3), FieldsAfter(lines[3], 4));
}

// The scene of RegionSceneTest, 4 × 2, with the masks of three regions:
// none of its pixels, all of them, and a checkerboard (254 is no part of
// it).
void AddRegionScene(Benchmark* bench, const std::string& name) {
  bench->AddScene(name, 4, {1.5f, 2, H, 0, 0.5f, 3, 1.75f, -2}, 4,
                  {1, 2, 3, H, 0.5f, 1, 1.5f, 2},
                  {255, 255, 255, 0, 128, 255, 128, 128});
  bench->AddMask(name, "nothing.png", 4, std::vector<uint8_t>(8, 0));
  bench->AddMask(name, "everything.png", 4, std::vector<uint8_t>(8, 255));
  bench->AddMask(name, "checks.png", 4,
                 {255, 254, 255, 254, 254, 255, 254, 255});
}

TEST(BatchRegionTest, EachRegionAddsItsTwoBlocksInTheOrderGiven) {
  Benchmark bench;
  AddRegionScene(&bench, "a");
  // "b" lacks the checkerboard.
  AddRegionScene(&bench, "b");
  ASSERT_EQ(0, unlink(bench.Path("b", "checks.png").c_str()));
  const std::string json = bench.scratch.File("r.json");
  const std::string csv = bench.scratch.File("r.csv");
  const RunResult run = bench.Run(
      {"--region", "checks=checks.png", "--region", "nothing=nothing.png",
       "--region", "everything=everything.png", "--json", json, "--csv", csv});
  EXPECT_EQ(1, run.exit_status);
  EXPECT_EQ("a: Warning: the region nothing mask marks no pixel (255): " +
                bench.Path("a", "nothing.png") +
                "\na: Warning: the blocks nothing, nothing_non_occluded have "
                "no pixel and are left out of their weighted means\nb: The "
                "scene folder " +
                bench.root + "/b lacks checks.png\n",
            run.standard_error);
  const std::string& out = run.standard_output;
  EXPECT_EQ(
      (std::vector<std::string>{
          "Non-occluded", "All", "Region checks", "Region checks, non-occluded",
          "Region nothing", "Region nothing, non-occluded", "Region everything",
          "Region everything, non-occluded"}),
      Headings(out));
  // The checks: errors 0.5, -, 2, 4 (mean 6.5/3, RMS √(20.25/3) = 2.59808);
  // of them non-occluded 0.5, -, 2 (mean 1.25, RMS √(4.25/2) = 1.45774).
  EXPECT_EQ(std::string("Region checks:\n") + kKeys +
                "a\t0.75\t0.666667\t0.666667\t0.333333\t0\t2.16667\t2.59808\t"
                "2\t4\t4\t4\n"
                "weighted mean\t0.75\t0.666667\t0.666667\t0.333333\t0\t2.16667"
                "\t2.59808\t2\t4\t4\t4\n\n",
            Table(out, "Region checks"));
  EXPECT_NE(std::string::npos,
            Table(out, "Region checks, non-occluded")
                .find("\na\t0.666667\t0.5\t0.5\t0\t0\t1.25\t1.45774\t2\t2\t2\t"
                      "2\n"));
  // No pixel evaluated: coverage 1, every fraction 1, every error
  // infinite; no mean, and a note of the scene left out.
  for (const char* heading :
       {"Region nothing", "Region nothing, non-occluded"}) {
    SCOPED_TRACE(heading);
    EXPECT_NE(std::string::npos,
              Table(out, heading)
                  .find("\na\t1\t1\t1\t1\t1\tinf\tinf\tinf\tinf\tinf\tinf\n"
                        "Note: the weighted mean leaves out 1 scene without a "
                        "pixel in this block.\n\n"));
  }
  EXPECT_EQ(Rows(Table(out, "All")), Rows(Table(out, "Region everything")));
  EXPECT_EQ(Rows(Table(out, "Non-occluded")),
            Rows(Table(out, "Region everything, non-occluded")));

  const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
  EXPECT_EQ((nlohmann::json{"checks", "nothing", "everything"}),
            report["options"]["regions"]);
  const nlohmann::json& a = report["scenes"][0];
  EXPECT_EQ(bench.Path("a", "checks.png"), a["inputs"]["region:checks"]);
  EXPECT_EQ(0.75, a["checks"]["coverage"].get<double>());
  EXPECT_EQ(2.0 / 3, a["checks_non_occluded"]["coverage"].get<double>());
  EXPECT_TRUE(a["nothing"]["avgerr"].is_null());
  // The counts give each fraction back: 3 of the checks' 4 pixels are
  // covered, 2 of their errors are above 0.5 and 1, 1 above 2, none above 4.
  EXPECT_EQ((nlohmann::json{{"pixels", 4},
                            {"covered", 3},
                            {"bad_0_5", 2},
                            {"bad_1_0", 2},
                            {"bad_2_0", 1},
                            {"bad_4_0", 0}}),
            a["counts"]["checks"]);
  EXPECT_EQ(0, a["counts"]["nothing"]["pixels"].get<int>());
  // A block without a pixel in any scene has no mean, over no scene.
  EXPECT_TRUE(report["weighted_mean"]["nothing"].is_null());
  EXPECT_EQ(0, report["weighted_mean_scenes"]["nothing"].get<int>());
  EXPECT_EQ(1, report["weighted_mean_scenes"]["checks"].get<int>());
  EXPECT_EQ(a["all"], a["everything"]);
  EXPECT_EQ(a["non_occluded"], a["everything_non_occluded"]);
  const std::string table = ReadFile(csv);
  std::vector<std::string> blocks;
  for (const std::string& line : CsvLines(table, "a,")) {
    blocks.push_back(line.substr(2, line.find(',', 2) - 2));
  }
  EXPECT_EQ(
      (std::vector<std::string>{
          "non_occluded", "all", "checks", "checks_non_occluded", "nothing",
          "nothing_non_occluded", "everything", "everything_non_occluded"}),
      blocks);

  // A manifest's region:NAME columns give the same tables.
  const std::string manifest = bench.scratch.File("manifest.tsv");
  ASSERT_TRUE(WriteFile(
      manifest,
      "scene\treconstruction\tground_truth\tmask\tregion:checks\t"
      "region:nothing\tregion:everything\n"
      "a\tbench/a/r.pfm\tbench/a/gt.pfm\tbench/a/m.png\tbench/a/checks.png\t"
      "bench/a/nothing.png\tbench/a/everything.png\n"));
  const RunResult listed = RunBatchTool({"--manifest", manifest});
  EXPECT_EQ(0, listed.exit_status) << listed.standard_error;
  EXPECT_EQ(out, listed.standard_output);
}

TEST(BatchRegionTest, AMaskOfZeroesAndOnesWarnsOnceWithAHint) {
  // Scene "a" has a region mask of 0 and 1 (a boolean mask saved as
  // bytes), scene "z" such a mask of its non-occluded pixels. Both methods
  // of a scene read the same masks; each file gets one line, with the first
  // method. The scenes are evaluated all the same.
  Benchmark bench;
  AddRegionScene(&bench, "a");
  bench.AddScene("z", 2, {1, 2}, 2, {1, 2}, {1, 0});
  for (const char* scene : {"a", "z"}) {
    bench.AddMask(scene, "flags.png", scene[0] == 'a' ? 4 : 2,
                  scene[0] == 'a' ? std::vector<uint8_t>{0, 1, 1, 0, 0, 0, 1, 1}
                                  : std::vector<uint8_t>{255, 0});
    ASSERT_TRUE(WriteFile(bench.Path(scene, "r2.pfm"),
                          ReadFile(bench.Path(scene, "r.pfm"))));
  }
  const RunResult run =
      RunBatchTool({bench.root, "--method", "one=r.pfm", "--method",
                    "two=r2.pfm", "--ground-truth", "gt.pfm", "--mask", "m.png",
                    "--region", "flags=flags.png"});
  EXPECT_EQ(0, run.exit_status);
  const std::string hint =
      " (it holds only the values 0 and 1; 255 marks a pixel)\n";
  // Each scene's blocks without pixels are named once too.
  EXPECT_EQ("a (one): Warning: the region flags mask marks no pixel (255): " +
                bench.Path("a", "flags.png") + hint +
                "a (one): Warning: the blocks flags, flags_non_occluded have "
                "no pixel and are left out of their weighted means\n"
                "z (one): Warning: the mask marks no pixel non-occluded "
                "(255): " +
                bench.Path("z", "m.png") + hint +
                "z (one): Warning: the blocks non_occluded, flags_non_occluded "
                "have no pixel and are left out of their weighted means\n",
            run.standard_error);
  EXPECT_NE(std::string::npos, run.standard_output.find("Ranking:"));
}

TEST(BatchGroundTruthInvalidTest, ZeroIsNoValueInEveryNumberAndImage) {
  // Two benchmarks alike but for the ground truth: one marks its missing
  // values with 0 (and -0), the other holds infinity there. With
  // --ground-truth-invalid 0 the first gives the second's numbers and
  // every image of the report byte for byte; a 0 of the reconstruction
  // stays an estimate of 0.
  const std::vector<float> reconstruction = {0,    1.5f, 2, 3, H, 1,
                                             2.5f, 0,    4, 1, 2, 0.5f};
  const std::vector<uint8_t> mask = {255, 255, 128, 255, 0,   255,
                                     255, 128, 255, 255, 255, 128};
  const std::vector<float> zeros = {0, 1, 2, 3, -0.0f, 1.5f, 2, 0, 4, 0, 2, 1};
  std::vector<float> holes = zeros;
  for (float& value : holes) {
    if (value == 0) value = H;
  }
  Benchmark marked;
  Benchmark infinite;
  marked.AddScene("s", 6, reconstruction, 6, zeros, mask);
  infinite.AddScene("s", 6, reconstruction, 6, holes, mask);
  const std::string marked_report = marked.scratch.File("report");
  const std::string infinite_report = infinite.scratch.File("report");
  const std::string marked_json = marked.scratch.File("r.json");
  const std::string infinite_json = infinite.scratch.File("r.json");
  const RunResult with_mark =
      marked.Run({"--ground-truth-invalid", "0", "--report", marked_report,
                  "--json", marked_json, "--region", "all_of_it=m.png"});
  const RunResult without =
      infinite.Run({"--report", infinite_report, "--json", infinite_json,
                    "--region", "all_of_it=m.png"});
  ASSERT_EQ(0, with_mark.exit_status) << with_mark.standard_error;
  ASSERT_EQ(0, without.exit_status) << without.standard_error;
  EXPECT_EQ(without.standard_output, with_mark.standard_output);
  nlohmann::json a = nlohmann::json::parse(ReadFile(marked_json));
  nlohmann::json b = nlohmann::json::parse(ReadFile(infinite_json));
  EXPECT_EQ(0.0, a["options"]["ground_truth_invalid"].get<double>());
  EXPECT_TRUE(b["options"]["ground_truth_invalid"].is_null());
  a["scenes"][0].erase("inputs");
  b["scenes"][0].erase("inputs");
  EXPECT_EQ(b["scenes"], a["scenes"]);
  EXPECT_EQ(b["weighted_mean"], a["weighted_mean"]);
  const std::vector<std::string> images = ListDirectory(infinite_report + "/s");
  EXPECT_EQ(images, ListDirectory(marked_report + "/s"));
  EXPECT_LE(9u, images.size());
  for (const std::string& image : images) {
    SCOPED_TRACE(image);
    EXPECT_EQ(ReadFile(infinite_report + "/s/" + image),
              ReadFile(marked_report + "/s/" + image));
  }
  // Without the option the four 0s are true disparities, and pixel 4, the
  // -0, has no estimate: All's coverage is 11 / 12 where it was 8 / 8.
  const RunResult as_zero = marked.Run({});
  EXPECT_NE(std::string::npos,
            Table(as_zero.standard_output, "All").find("\ns\t0.916667\t"));
  EXPECT_NE(std::string::npos,
            Table(without.standard_output, "All").find("\ns\t1\t"));
}

TEST(BatchGroundTruthInvalidTest, TakesAPlainDecimalWithAMinus) {
  Benchmark bench;
  bench.AddScene("s", 2, {1, 2}, 2, {-1, 1.5f}, {255, 255});
  // -1 marks pixel 0: only the error 0.5 at pixel 1 is left.
  const RunResult run = bench.Run({"--ground-truth-invalid", "-1"});
  EXPECT_EQ(0, run.exit_status) << run.standard_error;
  EXPECT_NE(std::string::npos,
            Table(run.standard_output, "All")
                .find("\ns\t1\t0\t0\t0\t0\t0.5\t0.5\t0.5\t0.5\t0.5\t0.5\n"));
  for (const char* text :
       {"", "x", "+1", "--1", "-", "1e3", "1.2.3", "0x10", " 0", "inf", "nan",
        "-.", "1,2", "1000000000000000000000000000000000000000"}) {
    SCOPED_TRACE(text);
    const RunResult refused = bench.Run({"--ground-truth-invalid", text});
    EXPECT_EQ(2, refused.exit_status);
    EXPECT_EQ("", refused.standard_output);
    const std::string line =
        *text
            ? std::string(
                  "disparity-eval-batch: --ground-truth-invalid "
                  "takes a number, such as 0 or -1: ") +
                  text + "\n"
            : "disparity-eval-batch: empty value for --ground-truth-invalid\n";
    EXPECT_EQ(0u, refused.standard_error.find(line)) << refused.standard_error;
  }
}

TEST(BatchDisparityBinsTest, AValueOnABoundBelongsToTheRangeAboveIt) {
  Benchmark bench;
  // 48 pixels in a row, wide enough for the disparities; only the first
  // six have ground truth.
  std::vector<float> truth(48, H);
  std::vector<float> reconstruction(48, H);
  const float kTruth[] = {9.5f, 10, 39.5f, 40, 45, 20};
  const float kEstimate[] = {10.5f, 10.25f, 41.5f, 40.5f, 47, H};
  for (int x = 0; x < 6; ++x) {
    truth[x] = kTruth[x];
    reconstruction[x] = kEstimate[x];
  }
  bench.AddScene("s", 48, reconstruction, 48, truth,
                 std::vector<uint8_t>(48, 255));
  const std::string csv = bench.scratch.File("r.csv");
  const RunResult run = bench.Run({"--disparity-bins", "10,40", "--csv", csv});
  EXPECT_EQ(0, run.exit_status) << run.standard_error;
  const std::string& out = run.standard_output;
  EXPECT_EQ((std::vector<std::string>{
                "Non-occluded", "All", "True disparity below 10",
                "True disparity 10 to 40", "True disparity 40 and more"}),
            Headings(out));
  // Below 10: 9.5 (error 1). 10 to 40: 10 (0.25), 39.5 (2) and 20
  // (uncovered): RMS √(4.0625/2) = 1.42522. From 40: 40 (0.5) and 45 (2):
  // RMS √(4.25/2) = 1.45774.
  EXPECT_NE(std::string::npos,
            Table(out, "True disparity below 10")
                .find("\ns\t1\t1\t0\t0\t0\t1\t1\t1\t1\t1\t1\n"));
  EXPECT_NE(std::string::npos,
            Table(out, "True disparity 10 to 40")
                .find("\ns\t0.666667\t0.5\t0.5\t0\t0\t1.125\t1.42522\t2\t2\t2"
                      "\t2\n"));
  EXPECT_NE(std::string::npos,
            Table(out, "True disparity 40 and more")
                .find("\ns\t1\t0.5\t0.5\t0\t0\t1.25\t1.45774\t2\t2\t2\t2\n"));
  const std::string table = ReadFile(csv);
  EXPECT_EQ(1u, CsvLines(table, "s,disparity_below_10,1,1,1,0,").size());
  EXPECT_EQ(1u, CsvLines(table, "s,disparity_10_to_40,1,").size());
  EXPECT_EQ(1u, CsvLines(table, "s,disparity_from_40,1,1,0.5,0.5,").size());
}

TEST(BatchEmptyBlockTest, ABlockWithoutPixelsIsLeftOutOfItsMean) {
  Benchmark bench;
  // Three scenes of one row of 4, every pixel non-occluded; s2's region
  // mask marks nothing and none of its true disparities is below 1.5.
  bench.AddScene("s1", 4, {2, 2, 3, 3}, 4, {1, 2, 3, 3},
                 std::vector<uint8_t>(4, 255));
  bench.AddMask("s1", "e.png", 4, {255, 255, 0, 0});
  bench.AddScene("s2", 4, {2, 4, 3, 3}, 4, {2, 2, 3, 3},
                 std::vector<uint8_t>(4, 255));
  bench.AddMask("s2", "e.png", 4, {0, 0, 0, 0});
  bench.AddScene("s3", 4, {3.5f, 2, 3, 3}, 4, {0.5f, 2, 3, 3},
                 std::vector<uint8_t>(4, 255));
  bench.AddMask("s3", "e.png", 4, {255, 0, 0, 0});
  const std::string json = bench.scratch.File("r.json");
  const std::string csv = bench.scratch.File("r.csv");
  const RunResult run = bench.Run({"--region", "edge=e.png", "--disparity-bins",
                                   "1.5", "--json", json, "--csv", csv});
  EXPECT_EQ(0, run.exit_status);
  EXPECT_EQ("s2: Warning: the region edge mask marks no pixel (255): " +
                bench.Path("s2", "e.png") +
                "\ns2: Warning: the blocks edge, edge_non_occluded, "
                "disparity_below_1_5 have no pixel and are left out of their "
                "weighted means\n",
            run.standard_error);
  const std::string& out = run.standard_output;
  const std::string kNote =
      "Note: the weighted mean leaves out 1 scene without a pixel in this "
      "block.\n";
  // The region: s1's errors 1 and 0, s3's 3; the means over s1 and s3
  // alone: bad_0_5 (0.5 + 1) ÷ 2, avgerr (0.5 + 3) ÷ 2, RMS (√0.5 + 3) ÷ 2.
  EXPECT_EQ(std::string("Region edge:\n") + kKeys +
                "s1\t1\t0.5\t0\t0\t0\t0.5\t0.707107\t1\t1\t1\t1\n"
                "s2\t1\t1\t1\t1\t1\tinf\tinf\tinf\tinf\tinf\tinf\n"
                "s3\t1\t1\t1\t1\t0\t3\t3\t3\t3\t3\t3\n"
                "weighted mean\t1\t0.75\t0.5\t0.5\t0\t1.75\t1.85355\t2\t2\t2\t2"
                "\n" +
                kNote + "\n",
            Table(out, "Region edge"));
  // Below 1.5: s1's error 1 and s3's 3.
  EXPECT_NE(std::string::npos,
            Table(out, "True disparity below 1.5")
                .find("\nweighted mean\t1\t1\t0.5\t0.5\t0\t2\t2\t2\t2\t2\t2\n" +
                      kNote + "\n"));
  for (const char* heading :
       {"Non-occluded", "All", "True disparity 1.5 and more"}) {
    SCOPED_TRACE(heading);
    EXPECT_EQ(std::string::npos, Table(out, heading).find("Note:"));
  }
  const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
  EXPECT_EQ((nlohmann::json{{"non_occluded", 3},
                            {"all", 3},
                            {"edge", 2},
                            {"edge_non_occluded", 2},
                            {"disparity_below_1_5", 2},
                            {"disparity_from_1_5", 3}}),
            report["weighted_mean_scenes"]);
  EXPECT_EQ(0.75, report["weighted_mean"]["edge"]["bad_0_5"].get<double>());
  EXPECT_EQ((nlohmann::json{{"pixels", 0},
                            {"covered", 0},
                            {"bad_0_5", 0},
                            {"bad_1_0", 0},
                            {"bad_2_0", 0},
                            {"bad_4_0", 0}}),
            report["scenes"][1]["counts"]["edge"]);
  // The CSV keeps s2's line of the block, with its counts of 0.
  EXPECT_EQ((std::vector<std::string>{
                "s2,edge,1,1,1,1,1,1,inf,inf,inf,inf,inf,inf,0,0,0,0,0,0"}),
            CsvLines(ReadFile(csv), "s2,edge,"));
}

// Scenes "a" (4 × 2 pixels) and "b" (5 × 4), each with the run time of
// method x in tx.txt and of method y in ty.txt.
void AddTimedScenes(Benchmark* bench) {
  for (const auto& [name, width, height] :
       {std::tuple<const char*, int32_t, int32_t>{"a", 4, 2},
        std::tuple<const char*, int32_t, int32_t>{"b", 5, 4}}) {
    const size_t pixels = static_cast<size_t>(width) * height;
    bench->AddScene(name, width, std::vector<float>(pixels, 1), width,
                    std::vector<float>(pixels, 1),
                    std::vector<uint8_t>(pixels, 255));
    bench->AddMap(name, "rx.pfm", width, std::vector<float>(pixels, 1));
    bench->AddMap(name, "ry.pfm", width, std::vector<float>(pixels, 1.5f));
  }
  bench->AddText("a", "tx.txt", "2.5\n");
  bench->AddText("b", "tx.txt", " 12 \r\n");
  bench->AddText("a", "ty.txt", "0.5");
  bench->AddText("b", "ty.txt", "3.");
}

TEST(BatchRuntimeTest, TimesPerSceneAndPerMegapixelWithWeightedMeans) {
  Benchmark bench;
  AddTimedScenes(&bench);
  // "c" holds a number that is no plain decimal, "d" none at all.
  bench.AddScene("c", 2, {1, 1}, 2, {1, 1}, {255, 255});
  bench.AddText("c", "tx.txt", "1e3\n");
  bench.AddScene("d", 2, {1, 1}, 2, {1, 1}, {255, 255});
  const std::string weights = bench.scratch.File("weights.tsv");
  ASSERT_TRUE(WriteFile(weights, "b\t3\n"));
  const std::string json = bench.scratch.File("r.json");
  const std::string csv = bench.scratch.File("r.csv");
  const RunResult run = bench.Run({"--runtime", "tx.txt", "--weights", weights,
                                   "--json", json, "--csv", csv});
  EXPECT_EQ(1, run.exit_status);
  EXPECT_EQ("c: Cannot read the run time file: " + bench.Path("c", "tx.txt") +
                " (Error: Not a plain decimal number of seconds.)\n"
                "d: The scene folder " +
                bench.root + "/d lacks tx.txt\n",
            run.standard_error);
  // a: 2.5 s on 8 pixels, 2.5 / 8e-6 = 312500 s per million; b: 12 s on
  // 20, 600000. Weighted 1 and 3: (2.5 + 36) / 4 = 9.625 and
  // (312500 + 1800000) / 4 = 528125.
  EXPECT_EQ(
      "Scenes:\nscene\ttime\ttime_per_mp\na\t2.5\t312500\nb\t12\t600000\n"
      "weighted mean\t9.625\t528125\n\n",
      Table(run.standard_output, "Scenes"));
  const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
  EXPECT_TRUE(report["options"]["runtime"].get<bool>());
  const nlohmann::json& a = report["scenes"][0];
  EXPECT_EQ(bench.Path("a", "tx.txt"), a["inputs"]["runtime"]);
  EXPECT_EQ(2.5, a["time"].get<double>());
  EXPECT_DOUBLE_EQ(312500, a["time_per_mp"].get<double>());
  EXPECT_EQ(12, report["scenes"][1]["time"].get<double>());
  EXPECT_FALSE(report["scenes"][2]["evaluated"].get<bool>());
  EXPECT_EQ(9.625, report["weighted_mean"]["time"].get<double>());
  EXPECT_DOUBLE_EQ(528125,
                   report["weighted_mean"]["time_per_mp"].get<double>());
  const std::string table = ReadFile(csv);
  EXPECT_EQ(0u, table.find("scene,block,weight,time,time_per_mp,coverage,"));
  EXPECT_EQ(2u, CsvLines(table, "b,").size());
  // The CSV's shortest text of 600000 is 6e+05.
  EXPECT_EQ(1u, CsvLines(table, "b,all,3,12,6e+05,1,").size());

  // A manifest's runtime column gives the same times.
  const std::string manifest = bench.scratch.File("manifest.tsv");
  ASSERT_TRUE(WriteFile(manifest,
                        "scene\treconstruction\tground_truth\tmask\tweight\t"
                        "runtime\n"
                        "a\tbench/a/r.pfm\tbench/a/gt.pfm\tbench/a/m.png\t1\t"
                        "bench/a/tx.txt\n"
                        "b\tbench/b/r.pfm\tbench/b/gt.pfm\tbench/b/m.png\t3\t"
                        "bench/b/tx.txt\n"));
  const RunResult listed = RunBatchTool({"--manifest", manifest});
  EXPECT_EQ(0, listed.exit_status) << listed.standard_error;
  EXPECT_EQ(Table(run.standard_output, "Scenes"),
            Table(listed.standard_output, "Scenes"));
}

TEST(BatchRuntimeTest, EachMethodHasItsOwnRunTimeFile) {
  Benchmark bench;
  AddTimedScenes(&bench);
  const std::vector<std::string> methods = {
      bench.root,       "--method", "x=rx.pfm", "--method", "y=ry.pfm",
      "--ground-truth", "gt.pfm",   "--mask",   "m.png"};
  std::vector<std::string> arguments = methods;
  for (const char* more : {"--runtime", "y=ty.txt", "--runtime", "x=tx.txt"}) {
    arguments.push_back(more);
  }
  const RunResult run = RunBatchTool(arguments);
  EXPECT_EQ(0, run.exit_status) << run.standard_error;
  // y: 0.5 s on 8 pixels (62500 per million), 3 s on 20 (150000).
  const std::string& out = run.standard_output;
  const size_t y = out.find("Method y:\n");
  ASSERT_NE(std::string::npos, y);
  EXPECT_EQ(
      "Scenes:\nscene\ttime\ttime_per_mp\na\t2.5\t312500\nb\t12\t600000\n"
      "weighted mean\t7.25\t456250\n\n",
      Table(out.substr(0, y), "Scenes"));
  EXPECT_EQ(
      "Scenes:\nscene\ttime\ttime_per_mp\na\t0.5\t62500\nb\t3\t150000\n"
      "weighted mean\t1.75\t106250\n\n",
      Table(out.substr(y), "Scenes"));

  struct Case {
    std::vector<std::string> runtimes;
    std::string reason;
  };
  const Case kCases[] = {
      {{"tx.txt"},
       "with --method, --runtime takes METHOD=FILE_NAME once for each "
       "method: tx.txt"},
      {{"x=tx.txt"}, "--runtime is not given for method \"y\""},
      {{"x=tx.txt", "x=ty.txt"},
       "with --method, --runtime takes METHOD=FILE_NAME once for each "
       "method: x=ty.txt"},
      {{"x=tx.txt", "z=ty.txt"},
       "with --method, --runtime takes METHOD=FILE_NAME once for each "
       "method: z=ty.txt"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    std::vector<std::string> wrong = methods;
    for (const std::string& runtime : c.runtimes) {
      wrong.push_back("--runtime");
      wrong.push_back(runtime);
    }
    const RunResult refused = RunBatchTool(wrong);
    EXPECT_EQ(2, refused.exit_status);
    EXPECT_EQ("", refused.standard_output);
    EXPECT_EQ(0u, refused.standard_error.find(
                      "disparity-eval-batch: " + c.reason + "\nUsage: "));
  }
  const RunResult twice =
      bench.Run({"--runtime", "tx.txt", "--runtime", "ty.txt"});
  EXPECT_EQ(2, twice.exit_status);
  EXPECT_EQ(0u, twice.standard_error.find(
                    "disparity-eval-batch: --runtime is given twice\n"));
}

TEST(BatchRuntimeTest, AMapWithoutPixelsTakesInfiniteTimePerMegapixel) {
  Benchmark bench;
  // A 0 × 0 scene, whose non-occluded pixels come from its ground truth
  // (a PNG mask cannot be empty), run in no time: 0 s on 0 pixels has no
  // quotient, and no NaN may reach the tables or the means.
  ASSERT_EQ(0, mkdir(bench.Path("a", "").c_str(), 0700));
  bench.AddText("a", "r.pfm", PfmFile(0, 0, {}));
  bench.AddText("a", "gt.pfm", PfmFile(0, 0, {}));
  bench.AddText("a", "t.txt", "0\n");
  const std::string json = bench.scratch.File("r.json");
  const RunResult run =
      RunBatchTool({bench.root, "--reconstruction", "r.pfm", "--ground-truth",
                    "gt.pfm", "--non-occluded-ground-truth", "gt.pfm",
                    "--runtime", "t.txt", "--json", json});
  EXPECT_EQ(0, run.exit_status) << run.standard_error;
  EXPECT_EQ(
      "Scenes:\nscene\ttime\ttime_per_mp\na\t0\tinf\n"
      "weighted mean\t0\tinf\n\n",
      Table(run.standard_output, "Scenes"));
  const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
  EXPECT_TRUE(report["scenes"][0]["time_per_mp"].is_null());
  EXPECT_TRUE(report["weighted_mean"]["time_per_mp"].is_null());
}

// Two scenes of an 8 × 4 ground truth of 4, its top half "sky" and its
// bottom half "road"; method x at half size, y at full size, with holes.
// On s1 every error of x is 4 (each an outlier: above 3 and above 5 % of
// 4) and y's 0.5; on s2 the other way round.
void AddCombinedScenes(Benchmark* bench) {
  std::vector<uint8_t> sky(32, 0);
  std::fill(sky.begin(), sky.begin() + 16, 255);
  std::vector<uint8_t> road(32, 255);
  std::fill(road.begin(), road.begin() + 16, 0);
  for (const char* name : {"s1", "s2"}) {
    const bool is_first = std::string(name) == "s1";
    bench->AddScene(name, 8, std::vector<float>(32, 4), 8,
                    std::vector<float>(32, 4), std::vector<uint8_t>(32, 255));
    std::vector<float> x(8, is_first ? 0 : 2);
    x[1] = H;
    std::vector<float> y(32, is_first ? 4.5f : 0);
    y[0] = H;
    bench->AddMap(name, "rx.pfm", 4, x);
    bench->AddMap(name, "ry.pfm", 8, y);
    bench->AddMask(name, "sky.png", 8, sky);
    bench->AddMask(name, "road.png", 8, road);
    bench->AddText(name, "tx.txt", "1");
    bench->AddText(name, "ty.txt", "0.5");
  }
}

TEST(BatchFurtherBlocksTest, EveryOptionAtOnce) {
  Benchmark bench;
  AddCombinedScenes(&bench);
  const std::string json = bench.scratch.File("r.json");
  const std::string csv = bench.scratch.File("r.csv");
  const std::vector<std::string> arguments = {
      bench.root,      "--method",
      "x=rx.pfm",      "--method",
      "y=ry.pfm",      "--ground-truth",
      "gt.pfm",        "--mask",
      "m.png",         "--scaled-reconstructions",
      "--fill-holes",  "--region",
      "sky=sky.png",   "--region",
      "road=road.png", "--disparity-bins",
      "10,40",         "--runtime",
      "x=tx.txt",      "--runtime",
      "y=ty.txt",      "--outlier-rate",
      "--rank-by",     "filled.all.d1",
      "--json",        json,
      "--csv",         csv};
  const RunResult run = RunBatchTool(arguments);
  EXPECT_EQ(0, run.exit_status) << run.standard_error;
  const std::vector<std::string> ids = {"non_occluded",
                                        "all",
                                        "sky",
                                        "sky_non_occluded",
                                        "road",
                                        "road_non_occluded",
                                        "disparity_below_10",
                                        "disparity_10_to_40",
                                        "disparity_from_40"};
  const std::vector<std::string> headings = {"Non-occluded",
                                             "All",
                                             "Region sky",
                                             "Region sky, non-occluded",
                                             "Region road",
                                             "Region road, non-occluded",
                                             "True disparity below 10",
                                             "True disparity 10 to 40",
                                             "True disparity 40 and more"};
  std::vector<std::string> expected_headings;
  std::vector<std::string> expected_blocks;
  for (const char* method : {"x", "y"}) {
    expected_headings.push_back(std::string("Method ") + method);
    for (const std::string group : {"filled", "estimated"}) {
      for (const std::string& heading : headings) {
        expected_headings.push_back(heading + ", " + group);
      }
    }
    expected_headings.push_back("Scenes");
  }
  for (const std::string group : {"filled", "estimated"}) {
    for (const std::string& id : ids)
      expected_blocks.push_back(group + "." + id);
  }
  expected_headings.push_back("Ranking");
  expected_headings.push_back("Best by filled.all.d1");
  const std::string& out = run.standard_output;
  EXPECT_EQ(expected_headings, Headings(out));
  // Every table has d1 after the bad-pixel keys.
  EXPECT_NE(std::string::npos,
            out.find("True disparity 40 and more, estimated:\nscene\tcoverage"
                     "\tbad_0_5\tbad_1_0\tbad_2_0\tbad_4_0\td1\tavgerr\t"));
  // x's scale is 2, y's 1; the density is the coverage as read: x misses
  // one of its 8 pixels (a 2 × 2 block of 32), y one of 32.
  EXPECT_NE(std::string::npos,
            out.find("Scenes:\nscene\tscale\tdensity\ttime\ttime_per_mp\n"
                     "s1\t2\t0.875\t1\t31250\ns2\t2\t0.875\t1\t31250\n"
                     "weighted mean\t-\t0.875\t1\t31250\n\n"));
  EXPECT_NE(std::string::npos,
            out.find("s1\t1\t0.96875\t0.5\t15625\ns2\t1\t0.96875\t0.5\t"
                     "15625\n"));
  // Filled, x's errors on s1 are all 4 and y's all 0.5: the outlier
  // rates 1 and 0; on s2 0 and 1. A tie in the means shares the rank.
  EXPECT_NE(std::string::npos, out.find("\nfilled.all.d1\t0.5\t1\t0.5\t1\n"));
  EXPECT_NE(std::string::npos,
            out.find("Best by filled.all.d1:\nscene\tbest\tx\ty\n"
                     "s1\ty\t1\t0\ns2\tx\t0\t1\n"));

  const std::string table = ReadFile(csv);
  EXPECT_EQ(0u, table.find("scene,method,block,weight,scale,density,time,"
                           "time_per_mp,coverage,bad_0_5,bad_1_0,bad_2_0,"
                           "bad_4_0,d1,avgerr,rms,a50,a90,a95,a99,pixels,"
                           "covered,bad_0_5_pixels,bad_1_0_pixels,"
                           "bad_2_0_pixels,bad_4_0_pixels,d1_pixels\n"));
  std::vector<std::string> blocks;
  for (const std::string& line : CsvLines(table, "s1,x,")) {
    blocks.push_back(line.substr(5, line.find(',', 5) - 5));
  }
  EXPECT_EQ(expected_blocks, blocks);
  EXPECT_EQ(1u,
            CsvLines(table, "s2,y,filled.all,1,1,0.96875,0.5,15625,1,").size());

  const nlohmann::json report = nlohmann::json::parse(ReadFile(json));
  const nlohmann::json& scene = report["scenes"][0];
  EXPECT_EQ("x", scene["method"]);
  for (const char* key : {"scale", "density", "time", "time_per_mp"}) {
    EXPECT_TRUE(scene.contains(key)) << key;
  }
  for (const char* group : {"filled", "estimated"}) {
    SCOPED_TRACE(group);
    std::vector<std::string> keys;
    for (const auto& item : scene[group].items()) keys.push_back(item.key());
    std::vector<std::string> sorted_ids = ids;
    std::sort(sorted_ids.begin(), sorted_ids.end());
    EXPECT_EQ(sorted_ids, keys);
    EXPECT_EQ(12u, scene[group]["sky"].size());
  }
  EXPECT_EQ(1.0, scene["filled"]["all"]["d1"].get<double>());
  // No true disparity reaches 10: those blocks evaluate nothing.
  EXPECT_EQ(1.0,
            scene["filled"]["disparity_from_40"]["coverage"].get<double>());
  EXPECT_TRUE(scene["filled"]["disparity_from_40"]["avgerr"].is_null());
  EXPECT_EQ(0.5,
            report["weighted_mean"]["y"]["filled"]["all"]["d1"].get<double>());
  EXPECT_EQ(1.0, report["weighted_mean"]["x"]["time"].get<double>());

  // d1 is no key without --outlier-rate, so it cannot rank.
  std::vector<std::string> without = arguments;
  without.erase(std::find(without.begin(), without.end(), "--outlier-rate"));
  const RunResult refused = RunBatchTool(without);
  EXPECT_EQ(2, refused.exit_status);
  EXPECT_EQ("", refused.standard_output);
  EXPECT_EQ(0u, refused.standard_error.find(
                    "disparity-eval-batch: --rank-by takes BLOCK.KEY, such as "
                    "filled.non_occluded.bad_2_0: filled.all.d1\n"));
}

// The command of docs/benchmarks.md for each option, on the example
// benchmark (its half-size reconstructions, region masks and run times come
// from tools/make_example_scene.cc), and a line each must print.
TEST(BatchExampleTest, TheDocumentedCommandsRunOnTheExampleBenchmark) {
  const std::vector<std::string> kFolder = {
      kExample, "--ground-truth", "ground_truth.pfm", "--mask", "mask.png"};
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string line;
  };
  auto folder = [&kFolder](std::vector<std::string> more) {
    std::vector<std::string> arguments = kFolder;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  };
  const Case kCases[] = {
      {"half resolution",
       folder({"--reconstruction", "reconstruction_half.pfm",
               "--scaled-reconstructions"}),
       "\nScenes:\nscene\tscale\nscene1\t2\nscene2\t2\nscene3\t2\n"},
      // 0.82 s on 200 × 150 pixels: 0.82 / 0.03 = 27.3333 s per million.
      {"run times",
       folder({"--method", "baseline=reconstruction.pfm", "--method",
               "smooth=reconstruction_smooth.pfm", "--runtime",
               "baseline=runtime.txt", "--runtime",
               "smooth=runtime_smooth.txt"}),
       "\nscene1\t0.82\t27.3333\n"},
      {"filled holes",
       {"--manifest", kExample + "/methods.tsv", "--fill-holes",
        "--outlier-rate", "--rank-by", "filled.all.d1"},
       "\nBest by filled.all.d1:\n"},
      {"a region",
       folder({"--reconstruction", "reconstruction.pfm", "--region",
               "edges=edges.png"}),
       "\nRegion edges, non-occluded:\n"},
      {"ranges of true disparity",
       {"--manifest", kExample + "/manifest.tsv", "--disparity-bins", "30,50"},
       "\nTrue disparity 50 and more:\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const RunResult run = RunBatchTool(c.arguments);
    EXPECT_EQ(0, run.exit_status);
    EXPECT_EQ("", run.standard_error);
    EXPECT_NE(std::string::npos, run.standard_output.find(c.line));
  }
}

}  // namespace
