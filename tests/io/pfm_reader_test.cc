/*
 * Checks that ReadPfmImage turns a one-channel PFM file into floats with the top row first, or
 * refuses it with an exact reason. Most tests join a header and samples into a string and pass it
 * to ReadBytes, which writes it to a scratch file, reads it and returns the outcome as one
 * PfmRead. PfmSamples takes pixels top row first and lays them out as the file stores them, bottom
 * row first, so a good file must give back the very pixels passed in. The tests for a missing
 * file, a kept error text and a pipe call ReadPfmImage directly.
 */
#include "io/pfm_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>

#include "util/file_util.h"
#include "util/image_util.h"
#include "util/locale_util.h"
#include "util/prerequisites.h"

namespace {

struct PfmRead {
  bool is_read = false;
  int32_t width = -1;
  int32_t height = -1;
  std::vector<float> pixels;
  std::string error;
};

PfmRead ReadBytes(const std::string& bytes) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("map.pfm");
  EXPECT_TRUE(WriteFile(path, bytes));
  PfmRead read;
  // Starts with sizes that no successful read gives, so a reader that reports success without
  // setting them shows up as -1 and not as a plausible 0.
  FloatImage image{-1, -1, {}};
  read.is_read = ReadPfmImage(path, &image, &read.error);
  read.width = image.width;
  read.height = image.height;
  read.pixels.assign(image.pixels.begin(), image.pixels.end());
  return read;
}

// As a map 3 wide and 2 high, the top row is 1, 2, 3 and the bottom row 4, 5, 6. All values
// differ, so a swapped row or sample shows.
const std::vector<float> kSixSamples = {1, 2, 3, 4, 5, 6};

TEST(ReadPfmImageTest, FlipsRowsToTopFirst) {
  struct Case {
    const char* name;
    int32_t width;
    int32_t height;
    std::vector<float> stored;
    std::vector<float> expected;
  };
  const Case kCases[] = {
      {"3x2", 3, 2, {1, 2, 3, 4, 5, 6}, {4, 5, 6, 1, 2, 3}},
      {"3x3, middle row stays",
       3,
       3,
       {1, 2, 3, 4, 5, 6, 7, 8, 9},
       {7, 8, 9, 4, 5, 6, 1, 2, 3}},
      {"1x1", 1, 1, {7}, {7}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The samples one by one, in the order the file stores them.
    std::string samples;
    for (float value : c.stored) {
      // With one sample per call PfmSamples has no rows to reorder, so the bytes keep the order of
      // c.stored and the flip seen below is the reader's alone.
      samples += PfmSamples(1, {value}, false);
    }
    const PfmRead read =
        ReadBytes(PfmHeader(c.width, c.height, "-1") + samples);
    ASSERT_TRUE(read.is_read) << read.error;
    EXPECT_EQ(c.width, read.width);
    EXPECT_EQ(c.height, read.height);
    EXPECT_EQ(c.expected, read.pixels);
  }
}

// The samples are read in blocks of rows, each row into its place: shapes
// with one row per block, many rows per block, several blocks and a last one
// part full, rows of a length that is no multiple of four samples, in both
// byte orders.
TEST(ReadPfmImageTest, FlipsMapsOfManyBlocks) {
  struct Case {
    int32_t width;
    int32_t height;
  };
  const Case kCases[] = {{1, 70001}, {70000, 3}, {100, 1001}, {333, 2}};
  for (const Case& c : kCases) {
    for (const bool is_big_endian : {false, true}) {
      SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                   (is_big_endian ? " big-endian" : " little-endian"));
      std::vector<float> pixels(static_cast<size_t>(c.width) * c.height);
      for (size_t i = 0; i < pixels.size(); ++i) {
        // The largest map has 70000 × 3 = 210000 samples, and a float holds every integer up to
        // 2^24 exactly, so each pixel has a value of its own and any misplaced one is found.
        pixels[i] = static_cast<float>(i);
      }
      const PfmRead read =
          ReadBytes(PfmHeader(c.width, c.height, is_big_endian ? "1" : "-1") +
                    PfmSamples(c.width, pixels, is_big_endian));
      ASSERT_TRUE(read.is_read) << read.error;
      EXPECT_EQ(pixels, read.pixels);
    }
  }
}

TEST(ReadPfmImageTest, ScaleSignSelectsByteOrder) {
  struct Case {
    const char* scale;
    bool is_big_endian;
  };
  // Only a scale above zero selects big-endian. Zero and nan are not above zero and so mean
  // little-endian, while 1e999, too large for a double, still counts as positive. The size of the
  // scale does not change the samples: "3.5" gives them back unmultiplied.
  const Case kCases[] = {{"-1.0", false}, {"-0.5", false}, {"0", false},
                         {"1.0", true},   {"3.5", true},   {"nan", false},
                         {"inf", true},   {"-inf", false}, {"1e999", true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.scale);
    const PfmRead read = ReadBytes(PfmHeader(3, 2, c.scale) +
                                   PfmSamples(3, kSixSamples, c.is_big_endian));
    ASSERT_TRUE(read.is_read) << read.error;
    EXPECT_EQ(kSixSamples, read.pixels);
  }
}

TEST(ReadPfmImageTest, ReadsTheScaleTheSameInACommaLocale) {
  // With a decimal comma, a locale-bound parse reads "0.5" as 0, which
  // would select little-endian samples.
  const std::string previous = setlocale(LC_NUMERIC, nullptr);
  const char* comma_locale = SetCommaLocale();
  if (!comma_locale) {
    setlocale(LC_NUMERIC, previous.c_str());
    MISSING_PREREQUISITE(kNoCommaLocale);
  }
  const PfmRead big =
      ReadBytes(PfmHeader(2, 1, "0.5") + PfmSamples(2, {1.5f, -2.0f}, true));
  // This one is the counterpart: cut off at the point, "-0.25" would still select little-endian,
  // so only the read above can reveal a locale-bound parse.
  const PfmRead little =
      ReadBytes(PfmHeader(2, 1, "-0.25") + PfmSamples(2, {1.5f, -2.0f}, false));
  // Restored before the first ASSERT, which returns from the test when it fails and would leave
  // the comma locale to the tests that follow.
  setlocale(LC_NUMERIC, previous.c_str());
  SCOPED_TRACE(comma_locale);
  ASSERT_TRUE(big.is_read) << big.error;
  EXPECT_EQ((std::vector<float>{1.5f, -2.0f}), big.pixels);
  ASSERT_TRUE(little.is_read) << little.error;
  EXPECT_EQ((std::vector<float>{1.5f, -2.0f}), little.pixels);
}

TEST(ReadPfmImageTest, KeepsSampleValuesAsStored) {
  const float infinity = std::numeric_limits<float>::infinity();
  // The scale is -2.5, so a reader that multiplied by it would change the last value, the smallest
  // subnormal. That value also shows whether tiny numbers are flushed to zero.
  const std::vector<float> values = {infinity, -infinity, -0.0f, 1e-45f};
  const PfmRead read =
      ReadBytes(PfmHeader(2, 2, "-2.5") + PfmSamples(2, values, false));
  ASSERT_TRUE(read.is_read);
  EXPECT_EQ(values, read.pixels);
  // The comparison above cannot see a lost sign, because -0.0f equals 0.0f.
  EXPECT_TRUE(std::signbit(read.pixels[2]));
}

TEST(ReadPfmImageTest, AcceptsHeaderVariants) {
  const std::string samples = PfmSamples(3, kSixSamples, false);
  struct Case {
    const char* name;
    std::string header;
  };
  // The size line needs two integers and no blank between them: in "3+2" the sign starts the
  // second number. The long comment line has 1 + 4093 + 1 = 4095 bytes with its '#' and line feed,
  // and must still be skipped whole.
  const Case kCases[] = {
      {"text after Pf", "Pf and more\n3 2\n-1\n"},
      {"comments and empty lines", "Pf\n# one\n\n#two\n\n3 2\n-1\n"},
      {"CRLF line ends", "Pf\r\n3 2\r\n-1\r\n"},
      {"blanks and tabs around the size", "Pf\n \t3\t 2 trailing\n-1\n"},
      {"signed size", "Pf\n+3 +2\n-1\n"},
      {"no blank between the numbers", "Pf\n3+2\n-1\n"},
      {"leading zeros", "Pf\n0003 002\n-1\n"},
      {"text after the scale", "Pf\n3 2\n-1.0 little\n"},
      {"comment line of 4095 bytes",
       "Pf\n#" + std::string(4093, 'c') + "\n3 2\n-1\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const PfmRead read = ReadBytes(c.header + samples);
    ASSERT_TRUE(read.is_read) << read.error;
    EXPECT_EQ(3, read.width);
    EXPECT_EQ(2, read.height);
    EXPECT_EQ(kSixSamples, read.pixels);
  }
}

TEST(ReadPfmImageTest, RefusesBrokenFilesWithTheirReason) {
  // Appended to most of the broken headers, so that the header's fault decides the reason and not
  // a lack of samples.
  const std::string samples = PfmSamples(3, kSixSamples, false);
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  // The number in "Cannot read start of file content" tells which line was missing: 1 the format
  // code, 2 the line after it, 3 the line after a skipped comment or empty line, 4 the scale.
  // Strings with a NUL state their length, 10 or 11 bytes, since the constructor would otherwise
  // stop at the NUL. One literal is split after \0 because "\03" would be a single octal escape.
  // The rest of the overlong comment is taken as a line of its own, has no '#', and so fails as
  // the size.
  const Case kCases[] = {
      {"empty file", "", "Cannot read start of file content (1)."},
      {"colour PFM", "PF\n3 2\n-1\n" + samples, "Format code is not Pf."},
      {"comment first", "# c\nPf\n3 2\n-1\n" + samples,
       "Format code is not Pf."},
      {"blank first", " Pf\n3 2\n-1\n" + samples, "Format code is not Pf."},
      {"one byte", "P", "Format code is not Pf."},
      {"NUL in the format code", std::string("P\0\n3 2\n-1\n", 10) + samples,
       "Format code is not Pf."},
      {"only Pf", "Pf", "Cannot read start of file content (2)."},
      {"ends after the format line", "Pf\n",
       "Cannot read start of file content (2)."},
      {"ends after a comment", "Pf\n# c\n",
       "Cannot read start of file content (3)."},
      {"ends after an empty line", "Pf\n\n",
       "Cannot read start of file content (3)."},
      {"CRLF empty line is not skipped", "Pf\n\r\n3 2\n-1\n" + samples,
       "Cannot read width and height."},
      {"no numbers", "Pf\nabc\n-1\n" + samples,
       "Cannot read width and height."},
      {"one number", "Pf\n3\n-1\n" + samples, "Cannot read width and height."},
      {"sign without digits", "Pf\n3 -\n-1\n" + samples,
       "Cannot read width and height."},
      {"hex size", "Pf\n0x3 2\n-1\n" + samples,
       "Cannot read width and height."},
      {"NUL before the size",
       std::string("Pf\n\0"
                   "3 2\n-1\n",
                   11) +
           samples,
       "Cannot read width and height."},
      {"comment longer than the line buffer",
       "Pf\n#" + std::string(5000, 'c') + "\n3 2\n-1\n" + samples,
       "Cannot read width and height."},
      {"ends after the size line", "Pf\n3 2\n",
       "Cannot read start of file content (4)."},
      {"comment before the scale", "Pf\n3 2\n# c\n-1\n" + samples,
       "Cannot read scale."},
      {"no number as scale", "Pf\n3 2\nlittle\n" + samples,
       "Cannot read scale."},
      {"one byte short", PfmHeader(3, 2, "-1") + samples.substr(1),
       "Cannot read image content."},
      {"no samples", PfmHeader(3, 2, "-1"), "Cannot read image content."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const PfmRead read = ReadBytes(c.bytes);
    EXPECT_FALSE(read.is_read);
    EXPECT_EQ(c.error, read.error);
  }
}

TEST(ReadPfmImageTest, RefusesSizesOutsideTheSignedRange) {
  // Each side and the product must lie within 0 and 2147483647. 46341 × 46341 = 2147488281 is just
  // above that, and 65536 × 65536 = 2^32 would wrap to 0 in 32 bits and look like an empty map.
  // The 23-digit numbers do not fit in 64 bits either. In "-0 -5" the zero width does not excuse
  // the negative height.
  const char* kSizeLines[] = {"-1 2",
                              "2 -1",
                              "-0 -5",
                              "2147483648 1",
                              "1 2147483648",
                              "65536 65536",
                              "2147483647 2",
                              "46341 46341",
                              "-2147483648 1",
                              "99999999999999999999999 1",
                              "1 -99999999999999999999999"};
  for (const char* size_line : kSizeLines) {
    SCOPED_TRACE(size_line);
    const PfmRead read =
        ReadBytes(std::string("Pf\n") + size_line + "\n-1\n" + "abcd");
    EXPECT_FALSE(read.is_read);
    // Four bytes of content follow the header, yet the reason is the size, so the size is judged
    // before the content.
    EXPECT_EQ("Invalid width or height.", read.error);
  }
}

TEST(ReadPfmImageTest, HugeDeclaredSizeNeedsTheBytes) {
  // 2147483647 × 1 is a valid size, but the file holds four samples.
  const PfmRead read =
      ReadBytes("Pf\n2147483647 1\n-1\n" + PfmSamples(4, {1, 2, 3, 4}, false));
  EXPECT_FALSE(read.is_read);
  EXPECT_EQ("Cannot read image content.", read.error);
  // The declared samples would take almost 8 GiB at four bytes each; the pixels handed back must
  // stay few.
  EXPECT_LT(read.pixels.capacity(), 1000u);
}

TEST(ReadPfmImageTest, ZeroSizeGivesNoPixels) {
  // Found by the fuzzer: 0 × 2147483647 once took 2^30 empty row swaps.
  const char* kSizeLines[] = {"0 5", "5 0", "0 0", "-0 3", "0 2147483647"};
  for (const char* size_line : kSizeLines) {
    SCOPED_TRACE(size_line);
    const PfmRead read = ReadBytes(std::string("Pf\n") + size_line + "\n-1\n");
    ASSERT_TRUE(read.is_read) << read.error;
    EXPECT_TRUE(read.pixels.empty());
  }
}

TEST(ReadPfmImageTest, IgnoresBytesAfterTheSamples) {
  const PfmRead read = ReadBytes(PfmHeader(3, 2, "-1") +
                                 PfmSamples(3, kSixSamples, false) + "extra");
  ASSERT_TRUE(read.is_read);
  EXPECT_EQ(kSixSamples, read.pixels);
}

TEST(ReadPfmImageTest, SamplesStartRightAfterTheScaleLine) {
  // A sample whose first byte is a line feed must not be taken for part of
  // the header.
  const uint32_t bits = 0x0A000000;
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  const std::vector<float> values = {value};
  const std::string samples = PfmSamples(1, values, true);
  ASSERT_EQ('\n', samples[0]);
  const PfmRead read = ReadBytes(PfmHeader(1, 1, "1") + samples);
  ASSERT_TRUE(read.is_read);
  EXPECT_EQ(values, read.pixels);
}

TEST(ReadPfmImageTest, MissingFileCannotBeOpened) {
  ScratchDirectory scratch;
  FloatImage image;
  std::string error;
  EXPECT_FALSE(ReadPfmImage(scratch.File("missing.pfm"), &image, &error));
  EXPECT_EQ("File cannot be opened.", error);
}

TEST(ReadPfmImageTest, LeavesErrorAloneOnSuccess) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("map.pfm");
  ASSERT_TRUE(WriteFile(path, PfmFile(3, 2, kSixSamples)));
  FloatImage image;
  std::string error = "earlier";
  EXPECT_TRUE(ReadPfmImage(path, &image, &error));
  // Success does not clear the text, so callers must go by the return value and not by an empty
  // error.
  EXPECT_EQ("earlier", error);
}

TEST(ReadPfmImageTest, ReadsFromAPipe) {
  // A pipe's length is not known in advance, so samples arrive in pieces.
  struct Case {
    const char* name;
    std::string bytes;
    bool is_read;
  };
  const Case kCases[] = {
      {"whole", PfmFile(3, 2, kSixSamples), true},
      {"one byte short", PfmFile(3, 2, kSixSamples).substr(1), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    int ends[2];
    ASSERT_EQ(0, pipe(ends));
    // The whole content goes in before anything reads. This works only because it is far smaller
    // than a pipe's buffer; a larger map would block here forever.
    ASSERT_EQ(static_cast<ssize_t>(c.bytes.size()),
              write(ends[1], c.bytes.data(), c.bytes.size()));
    // With the write end closed, the reader meets the end of the file after the last byte. Left
    // open, a reader asking for more would wait forever.
    close(ends[1]);
    FloatImage image;
    std::string error;
    // ReadPfmImage takes a path, and this one names the pipe's read end, which must therefore stay
    // open until the read is done.
    const std::string path = "/dev/fd/" + std::to_string(ends[0]);
    EXPECT_EQ(c.is_read, ReadPfmImage(path, &image, &error)) << error;
    if (c.is_read) {
      EXPECT_EQ(kSixSamples,
                std::vector<float>(image.pixels.begin(), image.pixels.end()));
    }
    close(ends[0]);
  }
}

}  // namespace
