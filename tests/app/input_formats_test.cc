// disparity-eval-batch on maps of every format: the same values as PFM,
// the messages that name what was found, and hostile headers.

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "io/pfm_writer.h"
#include "tools/map_writers.h"
#include "tools/synthetic_scene.h"
#include "util/file_util.h"
#include "util/image_util.h"
#include "util/npy_bytes.h"
#include "util/process_util.h"

namespace {

// Marks a pixel without a value in the maps of these tests.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A value that every format holds exactly: a multiple of 1/256 from 1/256
// to below 256, as a 16-bit PNG stores it, with at most 11 significant
// bits, as float16 keeps them. Anything else becomes "no value".
float Storable(float value) {
  // NaN and both infinities end up as the one marker, positive infinity.
  if (!std::isfinite(value)) return kInfinity;
  // Dividing by 256 is exact in binary, so only the rounding changes the value: 100.3 becomes
  // 25677 / 256 = 100.30078125.
  float stored = std::round(value * 256) / 256;
  int exponent = 0;
  const float mantissa = std::frexp(stored, &exponent);
  // frexp gives a mantissa from 0.5 to below 1; times 2^11 it is rounded to a whole number, which
  // leaves 11 bits. For 100.30078125 the exponent is 7 and 1604.8125 becomes 1605, so the result
  // is 1605 / 16 = 100.3125. Below 8 the step of 11 bits is no coarser than 1/256, and this
  // rounding changes nothing.
  stored = std::ldexp(std::round(std::ldexp(mantissa, 11)), exponent - 11);
  // Checked after both roundings, since they can leave the range: 255.99 rounds up to 256 and
  // 0.001 down to 0, and both become "no value". Negative values fail the lower bound.
  return stored >= 1.0f / 256 && stored < 256 ? stored : kInfinity;
}

// The maps of a 24 × 18 synthetic scene, storable in every format, with
// its mask and the non-occluded ground truth that the mask stands for.
struct StorableScene {
  FloatImage reconstruction;
  FloatImage ground_truth;
  GrayImage mask;
  FloatImage non_occluded;

  StorableScene() {
    SyntheticScene scene = MakeSyntheticScene(24, 18, 7);
    // Rounds both maps in place before they are copied below, so that the ground truth and its
    // non-occluded variant hold identical values.
    for (FloatImage* map : {&scene.reconstruction, &scene.ground_truth}) {
      for (float& value : map->pixels) value = Storable(value);
    }
    reconstruction = scene.reconstruction;
    ground_truth = scene.ground_truth;
    mask = scene.mask;
    non_occluded = ground_truth;
    // Only 255 counts as non-occluded; a pixel with any other mask value loses its ground truth.
    // The mask and this map then select the same pixels, which lets the tests expect equal results
    // from either. The mask and the map share one pixel order, so one index serves both.
    for (size_t i = 0; i < mask.size(); ++i) {
      if (mask[i] != 255) non_occluded.pixels[i] = kInfinity;
    }
  }
};

// descr is a NumPy type string: '<' or '>' for little or big-endian, then f2, f4 or f8 for the
// float width in bytes. Storable values survive all three widths, so the choice must not change a
// result.
std::string NpyOf(const FloatImage& map, const char* descr,
                  bool is_fortran_order, int version) {
  NpyLayout layout;
  layout.descr = descr;
  layout.is_fortran_order = is_fortran_order;
  layout.major_version = version;
  return NpyMapFile(layout, map.width, map.height,
                    std::vector<float>(map.pixels.begin(), map.pixels.end()));
}

TEST(InputFormatsTest, EveryFormatGivesTheValuesOfThePfmScene) {
  ScratchDirectory scratch;
  const StorableScene scene;
  const std::string d = scratch.path() + "/";
  ASSERT_TRUE(WritePfmImage(d + "r.pfm", scene.reconstruction, false));
  ASSERT_TRUE(WritePfmImage(d + "g.pfm", scene.ground_truth, true));
  ASSERT_TRUE(WritePfmImage(d + "n.pfm", scene.non_occluded, false));
  ASSERT_TRUE(WriteGrayPng(d + "mask.png", 24, 18, scene.mask));
  ASSERT_TRUE(WritePngDisparityImage(d + "r.png", scene.reconstruction));
  ASSERT_TRUE(WritePngDisparityImage(d + "g.png", scene.ground_truth));
  ASSERT_TRUE(WritePngDisparityImage(d + "n.png", scene.non_occluded));
  ASSERT_TRUE(WriteNpyImage(d + "r.npy", scene.reconstruction));
  // The first letter of a name chooses the map below: r for the reconstruction, g for the ground
  // truth, n for the non-occluded ground truth. Together the files cover header versions 1 to 3,
  // both byte orders, both array orders and the three float widths. The names must match those in
  // the manifests.
  const struct {
    const char* name;
    const char* descr;
    bool is_fortran_order;
    int version;
  } kNpyFiles[] = {
      {"g_f4_big_fortran.npy", ">f4", true, 2},
      {"r_f2.npy", "<f2", false, 3},
      {"g_f2_big_fortran.npy", ">f2", true, 1},
      {"r_f8_big_fortran.npy", ">f8", true, 1},
      {"g_f8.npy", "<f8", false, 2},
      {"n_f2.npy", "<f2", true, 1},
  };
  for (const auto& file : kNpyFiles) {
    const FloatImage& map = file.name[0] == 'r'   ? scene.reconstruction
                            : file.name[0] == 'g' ? scene.ground_truth
                                                  : scene.non_occluded;
    ASSERT_TRUE(
        WriteFile(d + file.name,
                  NpyOf(map, file.descr, file.is_fortran_order, file.version)));
  }
  // Each line a scene; "pfm" is the one the others must equal.
  const std::string masks =
      "scene\treconstruction\tground_truth\tmask\n"
      "pfm\tr.pfm\tg.pfm\tmask.png\n"
      "png\tr.png\tg.png\tmask.png\n"
      "npy_float32\tr.npy\tg_f4_big_fortran.npy\tmask.png\n"
      "npy_float16\tr_f2.npy\tg_f2_big_fortran.npy\tmask.png\n"
      "npy_float64\tr_f8_big_fortran.npy\tg_f8.npy\tmask.png\n"
      "mixed\tr.png\tg_f8.npy\tmask.png\n";
  // The same scene again, with the mask replaced by the non-occluded ground truth in each of the
  // three formats.
  const std::string non_occluded =
      "scene\treconstruction\tground_truth\tnon_occluded_ground_truth\n"
      "pfm_ground_truth\tr.pfm\tg.pfm\tn.pfm\n"
      "png_ground_truth\tr.png\tg.png\tn.png\n"
      "npy_ground_truth\tr_f2.npy\tg_f8.npy\tn_f2.npy\n";
  ASSERT_TRUE(WriteFile(d + "masks.tsv", masks));
  ASSERT_TRUE(WriteFile(d + "non_occluded.tsv", non_occluded));
  // Collects the scenes of both reports. masks.tsv has to be read first, because scenes[0] is
  // taken as the PFM reference.
  nlohmann::json scenes = nlohmann::json::array();
  for (const char* manifest : {"masks.tsv", "non_occluded.tsv"}) {
    SCOPED_TRACE(manifest);
    const RunResult run = RunBatchTool(
        {"--manifest", d + manifest, "--json", d + manifest + ".json"});
    // Fatal, since without a successful run there may be no report to parse.
    ASSERT_EQ(0, run.exit_status) << run.standard_error;
    const nlohmann::json report =
        nlohmann::json::parse(ReadFile(d + manifest + ".json"));
    for (const nlohmann::json& scene : report["scenes"]) {
      scenes.push_back(scene);
    }
  }
  // Six scenes with a mask and three with a non-occluded ground truth. Being fatal, it also guards
  // the access to scenes[0].
  ASSERT_EQ(9u, scenes.size());
  const nlohmann::json& pfm = scenes[0];
  // Not a trivial scene: some pixels uncovered, some bad, some occluded.
  EXPECT_GT(pfm["all"]["coverage"].get<double>(), 0.5);
  // Guards against a scene on which any reader would pass: with full coverage, no bad pixel or no
  // occlusion, a lost marker or an ignored mask could go unnoticed.
  EXPECT_LT(pfm["all"]["coverage"].get<double>(), 1.0);
  EXPECT_GT(pfm["non_occluded"]["bad_1_0"].get<double>(), 0.0);
  EXPECT_NE(pfm["non_occluded"], pfm["all"]);
  // The JSON numbers read back to the same doubles, so equal objects hold
  // the same 22 values bit for bit.
  for (const nlohmann::json& scene : scenes) {
    SCOPED_TRACE(scene["scene"].get<std::string>());
    // For the scenes of non_occluded.tsv this also shows that the separate map gives the same
    // block as the mask.
    EXPECT_EQ(pfm["non_occluded"], scene["non_occluded"]);
    EXPECT_EQ(pfm["all"], scene["all"]);
  }
}

TEST(InputFormatsTest, MessagesNameTheFormatFound) {
  ScratchDirectory scratch;
  const std::string d = scratch.path() + "/";
  const std::vector<float> map = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(WriteFile(d + "r.pfm", PfmFile(3, 2, map)));
  ASSERT_TRUE(WriteFile(d + "g.pfm", PfmFile(3, 2, map)));
  ASSERT_TRUE(WriteGrayPng(d + "mask.png", 3, 2, std::vector<uint8_t>(6, 255)));
  ASSERT_TRUE(WriteGrayPng(d + "wide.png", 4, 2, std::vector<uint8_t>(8, 255)));
  // A complete three-channel file: 3 × 2 pixels × 3 channels × 4 bytes = 72. Only the type PF is
  // wrong, so the message cannot come from missing data.
  ASSERT_TRUE(WriteFile(d + "flow.pfm", "PF\n3 2\n-1\n" + std::string(72, 0)));
  // The length of 10 is given because the bytes contain a NUL.
  ASSERT_TRUE(WriteFile(d + "photo.jpg",
                        std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10)));
  TestPng rgb;
  rgb.width = 3;
  rgb.height = 2;
  rgb.color_type = PNG_COLOR_TYPE_RGB;
  // 18 samples: 3 × 2 pixels with three channels each.
  rgb.samples.assign(18, 7);
  ASSERT_TRUE(WriteTestPng(d + "rgb.png", rgb));
  // NumPy shapes put rows first, so (2, 3) is the 3 × 2 size of the other maps, and 24 bytes are
  // six 4-byte integers. Only the element type is unsuitable.
  ASSERT_TRUE(WriteFile(
      d + "ints.npy",
      NpyFile(NpyHeaderDict("<i4", false, "(2, 3)"), std::string(24, 0))));
  // A readable map of the wrong size: it passes the reader and fails only in the comparison with
  // the 3 × 2 ground truth.
  ASSERT_TRUE(WriteFile(d + "wide.npy",
                        NpyMapFile({}, 4, 2, std::vector<float>(8, 1))));
  // Each scene but the last has exactly one unsuitable input, so each gives one message. none.npy
  // is never written. The good scene shows that the failures of the others do not stop the batch.
  ASSERT_TRUE(WriteFile(d + "masks.tsv",
                        "scene\treconstruction\tground_truth\tmask\n"
                        "flow\tflow.pfm\tg.pfm\tmask.png\n"
                        "photo\tr.pfm\tphoto.jpg\tmask.png\n"
                        "rgb\trgb.png\tg.pfm\tmask.png\n"
                        "ints\tints.npy\tg.pfm\tmask.png\n"
                        "missing\tnone.npy\tg.pfm\tmask.png\n"
                        "sizes\twide.npy\tg.pfm\tmask.png\n"
                        "mask_photo\tr.pfm\tg.pfm\tphoto.jpg\n"
                        "mask_size\tr.pfm\tg.pfm\twide.png\n"
                        "good\tr.pfm\tg.pfm\tmask.png\n"));
  ASSERT_TRUE(WriteFile(d + "non_occluded.tsv",
                        "scene\treconstruction\tground_truth\t"
                        "non_occluded_ground_truth\n"
                        "photo\tr.pfm\tg.pfm\tphoto.jpg\n"
                        "sizes\tr.pfm\tg.pfm\twide.npy\n"
                        "good\tr.pfm\tg.pfm\tg.pfm\n"));
  // The shared end of the message for a map whose format is recognised as something else, with the
  // closing parenthesis and the line end.
  const std::string formats =
      "; a map is read from a one-channel PFM file (Pf), a 16-bit gray PNG "
      "or a NumPy .npy file.)\n";
  const RunResult masks = RunBatchTool({"--manifest", d + "masks.tsv"});
  // One failed scene is enough for status 1, although the good scene is still evaluated and
  // printed.
  EXPECT_EQ(1, masks.exit_status);
  // Compared as a whole: the messages come in manifest order, one line for each failed scene, with
  // nothing in between.
  EXPECT_EQ(
      "flow: Cannot open or parse the reconstruction PFM file: " + d +
          "flow.pfm (Error: Found a 3-channel PFM file (PF), such as optical "
          "flow; a one-channel Pf map is needed.)\n"
          "photo: Cannot open or parse the ground truth file: " +
          d + "photo.jpg (Error: Found a JPEG file" + formats +
          "rgb: Cannot open or parse the reconstruction PNG file: " + d +
          "rgb.png (Error: Found an 8-bit RGB PNG; a disparity PNG is 16-bit "
          "gray.)\n"
          "ints: Cannot open or parse the reconstruction NumPy file: " +
          d +
          "ints.npy (Error: The NumPy array holds int32 values ('<i4'); a "
          "float16, float32 or float64 map is needed.)\n"
          "missing: Cannot open or parse the reconstruction file: " +
          d +
          "none.npy (Error: File cannot be opened.)\n"
          "sizes: Reconstruction image size (4x2) does not fit the ground "
          "truth image size (3x2).\n"
          "mask_photo: Cannot open or parse the non-occluded mask file: " +
          d +
          "photo.jpg (Error: Found a JPEG file; the mask must be a PNG "
          "file.)\n"
          "mask_size: Non-occluded mask size (4x2) does not fit the ground "
          "truth image size (3x2).\n",
      masks.standard_error);
  // Each table: its heading, the header, "good", the mean, an empty line.
  EXPECT_EQ(10, std::count(masks.standard_output.begin(),
                           masks.standard_output.end(), '\n'));
  const RunResult non_occluded =
      RunBatchTool({"--manifest", d + "non_occluded.tsv"});
  EXPECT_EQ(1, non_occluded.exit_status);
  // The same photo.jpg and the same sizes as above, now named by the role of non-occluded ground
  // truth. A map in this role may have any map format, so the JPEG message lists them, while the
  // one for a mask asks for a PNG.
  EXPECT_EQ("photo: Cannot open or parse the non-occluded ground truth file: " +
                d + "photo.jpg (Error: Found a JPEG file" + formats +
                "sizes: Non-occluded ground truth size (4x2) does not fit the "
                "ground truth image size (3x2).\n",
            non_occluded.standard_error);
}

TEST(InputFormatsTest, HostileHeadersCostNoMemory) {
  ScratchDirectory scratch;
  const std::string d = scratch.path() + "/";
  ASSERT_TRUE(WriteFile(d + "g.pfm", PfmFile(1, 1, {1})));
  ASSERT_TRUE(WriteGrayPng(d + "mask.png", 1, 1, {255}));
  // The header declares 2147483647 rows of one 8-byte value, about 17 GB, but only 800 bytes
  // follow. Memory reserved from the header alone would break the limit checked at the end.
  ASSERT_TRUE(WriteFile(d + "tall.npy",
                        NpyFile(NpyHeaderDict("<f8", false, "(2147483647, 1)"),
                                std::string(800, 0))));
  FloatImage one{1, 1, {1}};
  ASSERT_TRUE(WritePngDisparityImage(d + "small.png", one));
  // A valid 1 × 1 PNG whose header now claims 1.6 billion pixels, 3.2 GB at 16 bits each. The
  // image data is still that of one pixel.
  ASSERT_TRUE(
      WriteFile(d + "huge.png",
                WithPngHeaderSize(ReadFile(d + "small.png"), 40000, 40000)));
  ASSERT_TRUE(WriteFile(d + "manifest.tsv",
                        "scene\treconstruction\tground_truth\tmask\n"
                        "npy\ttall.npy\tg.pfm\tmask.png\n"
                        "png\thuge.png\tg.pfm\tmask.png\n"));
  const RunResult run =
      RunBatchTool({"--manifest", d + "manifest.tsv", "--jobs", "1"});
  // Both scenes must fail with a message of their own; running out of memory could end the process
  // by a signal instead.
  EXPECT_EQ(0, run.signal);
  EXPECT_EQ(1, run.exit_status);
  EXPECT_EQ("npy: Cannot open or parse the reconstruction NumPy file: " + d +
                "tall.npy (Error: The NumPy header declares more data than "
                "the file holds.)\n"
                "png: Cannot open or parse the reconstruction PNG file: " +
                d +
                "huge.png (Error: The PNG header declares more pixels than "
                "the file can hold.)\n",
            run.standard_error);
#if !defined(__SANITIZE_ADDRESS__)
  if (!IsToolWrapped()) {
    // The same 64 MiB as for the hostile inputs of the single-scene tool, skipped under the
    // address sanitizer or a wrapper, which need memory of their own.
    EXPECT_LT(run.peak_memory_kib, 64 * 1024);
  }
#endif
}

// --max-pixels holds for every map a scene reads, whatever its format,
// before the map's size is checked against the file: the lying headers of
// HostileHeadersCostNoMemory get the limit's reason instead.
TEST(InputFormatsTest, MaxPixelsHoldsForEveryFormat) {
  ScratchDirectory scratch;
  const std::string d = scratch.path() + "/";
  const std::vector<float> values = {1, 2, 3, 4, 5, 6};
  // The same six values as the PFM files, so the PNG and .npy maps hold exactly as many pixels as
  // the limit allows.
  const FloatImage map{3, 2, FloatPixels(values.begin(), values.end())};
  ASSERT_TRUE(WriteFile(d + "g.pfm", PfmFile(3, 2, values)));
  ASSERT_TRUE(WriteGrayPng(d + "mask.png", 3, 2, std::vector<uint8_t>(6, 255)));
  ASSERT_TRUE(WritePngDisparityImage(d + "r.png", map));
  ASSERT_TRUE(WriteNpyImage(d + "r.npy", map));
  // 4 × 2 makes 8 pixels, two above the limit, in a file that is otherwise well formed.
  ASSERT_TRUE(WriteFile(d + "wide.npy",
                        NpyMapFile({}, 4, 2, std::vector<float>(8, 1))));
  ASSERT_TRUE(WriteFile(d + "tall.npy",
                        NpyFile(NpyHeaderDict("<f8", false, "(2147483647, 1)"),
                                std::string(800, 0))));
  ASSERT_TRUE(WriteFile(
      d + "huge.png", WithPngHeaderSize(ReadFile(d + "r.png"), 40000, 40000)));
  // The first two scenes are within the limit and must succeed. The last one puts the oversized
  // PNG in the place of the ground truth, to show that the limit is not checked for the
  // reconstruction alone.
  ASSERT_TRUE(WriteFile(d + "masks.tsv",
                        "scene\treconstruction\tground_truth\tmask\n"
                        "png\tr.png\tg.pfm\tmask.png\n"
                        "npy\tr.npy\tg.pfm\tmask.png\n"
                        "tall_npy\ttall.npy\tg.pfm\tmask.png\n"
                        "huge_png\thuge.png\tg.pfm\tmask.png\n"
                        "ground_truth\tr.pfm\thuge.png\tmask.png\n"));
  // Used by the ground_truth scene of the manifest above; it only has to exist before the tool
  // runs.
  ASSERT_TRUE(WriteFile(d + "r.pfm", PfmFile(3, 2, values)));
  ASSERT_TRUE(WriteFile(d + "non_occluded.tsv",
                        "scene\treconstruction\tground_truth\t"
                        "non_occluded_ground_truth\n"
                        "npy\tr.npy\tg.pfm\tr.npy\n"
                        "wide\tr.npy\tg.pfm\twide.npy\n"));
  // The limit is inclusive: 3 × 2 maps have exactly 6 pixels and pass.
  const std::string limit = " (Error: More pixels than the limit of 6.)\n";
  const RunResult masks = RunBatchTool(
      {"--manifest", d + "masks.tsv", "--max-pixels", "6", "--jobs", "1"});
  EXPECT_EQ(1, masks.exit_status);
  // The two lying files get the limit's reason, not the one about more data or pixels than the
  // file holds, so the limit is applied first.
  EXPECT_EQ(
      "tall_npy: Cannot open or parse the reconstruction NumPy file: " + d +
          "tall.npy" + limit +
          "huge_png: Cannot open or parse the reconstruction PNG file: " + d +
          "huge.png" + limit +
          "ground_truth: Cannot open or parse the ground truth PNG "
          "file: " +
          d + "huge.png" + limit,
      masks.standard_error);
  // Each table: its heading, the header, "png", "npy", the mean, an empty
  // line.
  EXPECT_EQ(12, std::count(masks.standard_output.begin(),
                           masks.standard_output.end(), '\n'));
  // Without the option this wide.npy would be reported for its size, as in
  // MessagesNameTheFormatFound. With it, the reader refuses the 8 pixels before the sizes are
  // compared.
  const RunResult non_occluded =
      RunBatchTool({"--manifest", d + "non_occluded.tsv", "--max-pixels", "6"});
  EXPECT_EQ(1, non_occluded.exit_status);
  EXPECT_EQ(
      "wide: Cannot open or parse the non-occluded ground truth NumPy file: " +
          d + "wide.npy" + limit,
      non_occluded.standard_error);
}

// The non-occluded ground truth is an input like the mask it replaces: no
// output may take its place, and one without any value is reported.
TEST(InputFormatsTest, ANonOccludedGroundTruthIsAnInputLikeTheMask) {
  ScratchDirectory scratch;
  const std::string root = scratch.File("benchmark");
  const std::string folder = root + "/s1";
  // mkdir creates one level at a time, so the root has to come before the scene folder.
  ASSERT_EQ(0, mkdir(root.c_str(), 0700));
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  const StorableScene scene;
  ASSERT_TRUE(
      WritePngDisparityImage(folder + "/disp.png", scene.reconstruction));
  ASSERT_TRUE(
      WritePngDisparityImage(folder + "/disp_occ.png", scene.ground_truth));
  // Named as the image the tool would write in its place.
  ASSERT_TRUE(WritePngDisparityImage(folder + "/reconstruction.png",
                                     scene.non_occluded));
  // The folder form: a root folder, then the file names to look for in each scene folder below it.
  // The cases append their output options to these arguments.
  const std::vector<std::string> folder_form = {root,
                                                "--reconstruction",
                                                "disp.png",
                                                "--ground-truth",
                                                "disp_occ.png",
                                                "--non-occluded-ground-truth",
                                                "reconstruction.png"};
  const std::string non_occluded = folder + "/reconstruction.png";
  // The bytes before any run, to prove later that a refused run has left the input as it was.
  const std::string before = ReadFile(non_occluded);
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string message;
  };
  // The CSV case names the input directly. The image case only gives the root: the scene's image
  // would go to s1/reconstruction.png below it, which is the same file. The message names the
  // output first and the input second, here one path twice.
  const Case kCases[] = {
      {"the CSV",
       {"--csv", non_occluded},
       "The CSV file would replace the non-occluded ground truth of scene "
       "s1: " +
           non_occluded + " is " + non_occluded + "\n"},
      {"an image",
       {"--visualizations", root},
       "An image of scene s1 would replace the non-occluded ground truth of "
       "scene s1: " +
           non_occluded + " is " + non_occluded + "\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = folder_form;
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const RunResult run = RunBatchTool(arguments);
    // The clash is a usage error with status 2, found before anything is printed.
    EXPECT_EQ(2, run.exit_status);
    EXPECT_EQ("", run.standard_output);
    EXPECT_EQ(c.message, run.standard_error);
    EXPECT_EQ(before, ReadFile(non_occluded));
  }
  // No pixel with a value: evaluated all the same, with a warning.
  ASSERT_TRUE(WritePngDisparityImage(
      non_occluded, FloatImage{24, 18, FloatPixels(24 * 18, kInfinity)}));
  const RunResult run = RunBatchTool(folder_form);
  // Not a failure: the other block can still be computed. Two warnings are expected, one for the
  // input without values and one for the block that its mean has to leave out.
  EXPECT_EQ(0, run.exit_status);
  EXPECT_EQ(
      "s1: Warning: the non-occluded ground truth has no value at any "
      "pixel: " +
          non_occluded +
          "\ns1: Warning: the block non_occluded has no pixel and is left out "
          "of its weighted mean\n",
      run.standard_error);
}

TEST(InputFormatsTest, FolderFormTakesANonOccludedGroundTruth) {
  ScratchDirectory scratch;
  const std::string root = scratch.File("benchmark");
  ASSERT_EQ(0, mkdir(root.c_str(), 0700));
  // The folder's name becomes the scene's name, and both runs below use this one folder, so their
  // tables can be compared as text.
  ASSERT_EQ(0, mkdir((root + "/000000").c_str(), 0700));
  const StorableScene scene;
  const std::string folder = root + "/000000/";
  ASSERT_TRUE(
      WritePngDisparityImage(folder + "disp.png", scene.reconstruction));
  ASSERT_TRUE(
      WritePngDisparityImage(folder + "disp_occ.png", scene.ground_truth));
  // Holds the ground truth without the pixels that mask.png rules out, so it carries the same
  // information as the mask.
  ASSERT_TRUE(
      WritePngDisparityImage(folder + "disp_noc.png", scene.non_occluded));
  ASSERT_TRUE(WritePfmImage(folder + "disp.pfm", scene.reconstruction, false));
  ASSERT_TRUE(WritePfmImage(folder + "gt.pfm", scene.ground_truth, false));
  ASSERT_TRUE(WriteGrayPng(folder + "mask.png", 24, 18, scene.mask));
  const RunResult with_mask =
      RunBatchTool({root, "--reconstruction", "disp.pfm", "--ground-truth",
                    "gt.pfm", "--mask", "mask.png"});
  const RunResult with_ground_truth = RunBatchTool(
      {root, "--reconstruction", "disp.png", "--ground-truth", "disp_occ.png",
       "--non-occluded-ground-truth", "disp_noc.png"});
  EXPECT_EQ(0, with_ground_truth.exit_status)
      << with_ground_truth.standard_error;
  // The whole text must match, although one run reads PFM maps with a mask and the other PNG maps
  // with a non-occluded ground truth.
  EXPECT_EQ(with_mask.standard_output, with_ground_truth.standard_output);
  const RunResult both = RunBatchTool(
      {root, "--reconstruction", "disp.png", "--ground-truth", "disp_occ.png",
       "--mask", "mask.png", "--non-occluded-ground-truth", "disp_noc.png"});
  // Two sources for the same pixel selection are refused as a usage error, even though they agree
  // here.
  EXPECT_EQ(2, both.exit_status);
  // Position 0 means that standard error begins with this message; more text may follow it.
  EXPECT_EQ(0u, both.standard_error.find(
                    "disparity-eval-batch: --mask and "
                    "--non-occluded-ground-truth exclude each other\n"));
}

}  // namespace
