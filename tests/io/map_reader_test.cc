/*
 * Tests ReadMapFile, which looks at a file's content to choose between the PFM, PNG and NumPy
 * readers. The same 3 × 2 map is encoded in several ways and must come back identical; other files
 * must be refused with a fitting message. ReadBytes writes the bytes, reads them and gathers the
 * results in a MapRead, while the pixel limit test calls ReadMapFile itself in order to pass a
 * limit.
 */
#include "io/map_reader.h"

#include <gtest/gtest.h>
#include <png.h>

#include <limits>

#include "util/file_util.h"
#include "util/image_util.h"
#include "util/npy_bytes.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A 3 × 2 map that a PFM, a 16-bit PNG (value × 256) and every NumPy type
// hold exactly.
const std::vector<float> kMap = {1.5f,        2.25f,  kInfinity,
                                 0.00390625f, 100.0f, 255.5f};

// Encodes kMap as stored 16-bit values: 1.5 becomes 384, 0.00390625 becomes 1 and 255.5 becomes
// 65408, which still fits. Infinity is written as 0, the mark for a pixel without a value, and the
// tests expect the reader to turn it back into infinity.
std::string DisparityPngBytes(const ScratchDirectory& scratch) {
  TestPng png;
  png.width = 3;
  png.height = 2;
  png.color_type = PNG_COLOR_TYPE_GRAY;
  png.bit_depth = 16;
  for (const float value : kMap) {
    png.samples.push_back(
        value == kInfinity ? 0 : static_cast<uint16_t>(value * 256));
  }
  const std::string path = scratch.File("built.png");
  // A fatal ASSERT returns from the function without a value, so it cannot be used where a string
  // is returned.
  EXPECT_TRUE(WriteTestPng(path, png));
  return ReadFile(path);
}

struct MapRead {
  bool is_read = false;
  FloatImage image;
  MapFileFormat format = MapFileFormat::kUnknown;
  std::string error;
};

// Writes the bytes to the path, replacing what an earlier case left there, and reads them back.
// The defaults in MapRead show through for anything that ReadMapFile does not set.
MapRead ReadBytes(const std::string& path, const std::string& bytes) {
  EXPECT_TRUE(WriteFile(path, bytes));
  MapRead read;
  read.is_read = ReadMapFile(path, &read.image, &read.format, &read.error);
  return read;
}

TEST(ReadMapFileTest, ChoosesTheReaderByContentNotByName) {
  ScratchDirectory scratch;
  NpyLayout half;
  half.descr = "<f2";
  half.is_fortran_order = true;
  NpyLayout wide;
  wide.descr = ">f8";
  struct Case {
    const char* name;
    std::string bytes;
    MapFileFormat format;
  };
  const Case kCases[] = {
      {"PFM", PfmFile(3, 2, kMap), MapFileFormat::kPfm},
      {"big-endian PFM", PfmHeader(3, 2, "1") + PfmSamples(3, kMap, true),
       MapFileFormat::kPfm},
      {"16-bit PNG", DisparityPngBytes(scratch), MapFileFormat::kPng},
      {"float16 NumPy, Fortran order", NpyMapFile(half, 3, 2, kMap),
       MapFileFormat::kNpy},
      {"float64 NumPy, big-endian", NpyMapFile(wide, 3, 2, kMap),
       MapFileFormat::kNpy},
  };
  // The name says nothing: every file is called "map.jpg".
  const std::string path = scratch.File("map.jpg");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const MapRead read = ReadBytes(path, c.bytes);
    ASSERT_TRUE(read.is_read) << read.error;
    EXPECT_EQ(c.format, read.format);
    EXPECT_EQ(3, read.image.width);
    EXPECT_EQ(2, read.image.height);
    // Plain equality is enough because kMap holds no NaN.
    EXPECT_EQ(kMap, read.image.pixels);
  }
}

TEST(ReadMapFileTest, RefusalsNameTheFormatFound) {
  ScratchDirectory scratch;
  const char kFormats[] =
      "; a map is read from a one-channel PFM file (Pf), a 16-bit gray PNG "
      "or a NumPy .npy file.";
  // The bit depth is left at its default, which the expected message shows to be 8.
  TestPng rgb;
  rgb.width = 1;
  rgb.height = 1;
  rgb.color_type = PNG_COLOR_TYPE_RGB;
  rgb.samples = {1, 2, 3};
  ASSERT_TRUE(WriteTestPng(scratch.File("rgb.png"), rgb));
  struct Case {
    const char* name;
    std::string bytes;
    MapFileFormat format;
    std::string error;
  };
  // The format is filled in even on failure when the file belongs to one of the three kinds; it is
  // kUnknown for the rest. The 3-channel PFM carries its full 12 bytes of samples (1 × 1 × 3 × 4),
  // so the refusal comes from the channel count and not from missing data.
  const Case kCases[] = {
      {"3-channel PFM", "PF\n1 1\n-1\n" + std::string(12, '\0'),
       MapFileFormat::kPfm,
       "Found a 3-channel PFM file (PF), such as optical flow; a one-channel "
       "Pf map is needed."},
      {"damaged PFM", "Pf\n3 2\n-1\n", MapFileFormat::kPfm,
       "Cannot read image content."},
      {"8-bit RGB PNG", ReadFile(scratch.File("rgb.png")), MapFileFormat::kPng,
       "Found an 8-bit RGB PNG; a disparity PNG is 16-bit gray."},
      {"int32 NumPy",
       NpyFile(NpyHeaderDict("<i4", false, "(1, 1)"), std::string(4, '\0')),
       MapFileFormat::kNpy,
       "The NumPy array holds int32 values ('<i4'); a float16, float32 or "
       "float64 map is needed."},
      {"JPEG", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11),
       MapFileFormat::kUnknown, std::string("Found a JPEG file") + kFormats},
      {"text", "scene\tweight\n", MapFileFormat::kUnknown,
       std::string("Found a text file") + kFormats},
      {"empty", "", MapFileFormat::kUnknown, "The file is empty."},
  };
  const std::string path = scratch.File("map");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const MapRead read = ReadBytes(path, c.bytes);
    EXPECT_FALSE(read.is_read);
    EXPECT_EQ(c.format, read.format);
    EXPECT_EQ(c.error, read.error);
  }
}

TEST(ReadMapFileTest, RefusesWhatIsNoRegularFile) {
  ScratchDirectory scratch;
  FloatImage image;
  // Starts as another value so that the check below shows it being reset to kUnknown.
  MapFileFormat format = MapFileFormat::kPng;
  std::string error;
  EXPECT_FALSE(
      ReadMapFile(scratch.File("missing.pfm"), &image, &format, &error));
  EXPECT_EQ(MapFileFormat::kUnknown, format);
  EXPECT_EQ("File cannot be opened.", error);
  EXPECT_FALSE(ReadMapFile(scratch.path(), &image, &format, &error));
  EXPECT_EQ("Not a regular file.", error);
}

// The limit counts the pixels a header declares, in every format, and
// comes before the check that the file holds them: a lying header is
// refused by it before anything is allocated.
TEST(ReadMapFileTest, APixelLimitHoldsForEveryFormat) {
  ScratchDirectory scratch;
  const std::string png = DisparityPngBytes(scratch);
  NpyLayout fortran;
  fortran.is_fortran_order = true;
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case kCases[] = {
      {"PFM", PfmFile(3, 2, kMap)},
      {"16-bit PNG", png},
      {"NumPy", NpyMapFile({}, 3, 2, kMap)},
      {"NumPy, Fortran order", NpyMapFile(fortran, 3, 2, kMap)},
  };
  // 40000 × 40000 is 1600000000 pixels, one more than the limit used below and still less than
  // 2^31 - 1. The files hold far fewer samples than that.
  const Case kLyingCases[] = {
      {"PFM", PfmHeader(40000, 40000, "-1")},
      {"16-bit PNG", WithPngHeaderSize(png, 40000, 40000)},
      {"NumPy", NpyFile(NpyHeaderDict("<f4", false, "(40000, 40000)"), "")},
  };
  const std::string path = scratch.File("map");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFile(path, c.bytes));
    MapRead read;
    // The map has 6 pixels: a limit of 6 lets it through, so the limit is inclusive, and 5 refuses
    // it.
    read.is_read = ReadMapFile(path, 6, &read.image, &read.format, &read.error);
    EXPECT_TRUE(read.is_read) << read.error;
    EXPECT_EQ(kMap, read.image.pixels);
    read.is_read = ReadMapFile(path, 5, &read.image, &read.format, &read.error);
    EXPECT_FALSE(read.is_read);
    // The limit is applied after the format has been recognised, so the refusal still reports it.
    EXPECT_NE(MapFileFormat::kUnknown, read.format);
    EXPECT_EQ("More pixels than the limit of 5.", read.error);
  }
  for (const Case& c : kLyingCases) {
    SCOPED_TRACE(std::string("lying ") + c.name);
    ASSERT_TRUE(WriteFile(path, c.bytes));
    MapRead read;
    EXPECT_FALSE(
        ReadMapFile(path, 1599999999, &read.image, &read.format, &read.error));
    EXPECT_EQ("More pixels than the limit of 1599999999.", read.error);
    // Without the limit the size check still refuses it.
    EXPECT_FALSE(ReadMapFile(path, &read.image, &read.format, &read.error));
    // The second call has to replace the message of the first for this to hold.
    EXPECT_NE("More pixels than the limit of 1599999999.", read.error);
  }
}

TEST(MapFileFormatNameTest, NamesEachFormat) {
  EXPECT_STREQ("PFM", MapFileFormatName(MapFileFormat::kPfm));
  EXPECT_STREQ("PNG", MapFileFormatName(MapFileFormat::kPng));
  EXPECT_STREQ("NumPy", MapFileFormatName(MapFileFormat::kNpy));
  EXPECT_STREQ("", MapFileFormatName(MapFileFormat::kUnknown));
}

}  // namespace
