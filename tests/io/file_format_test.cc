/*
 * Feeds the format detection short byte strings and checks two answers for each: the coarse format
 * that SniffFileFormat picks and the wording that DescribeFileFormat gives. PngHead builds the
 * longer PNG heads for the table, so that bit depth and colour type can vary while the rest stays
 * fixed. A second test covers loading such a head from disk with ReadFileHeadAt.
 */
#include "io/file_format.h"

#include <gtest/gtest.h>

#include "util/file_util.h"

namespace {

// The first bytes of a PNG file up to its colour type: the signature, the
// IHDR length and type, a 1 × 1 size, then the bit depth and colour type.
std::string PngHead(int bit_depth, int color_type) {
  // The length 24 (8 + 4 + 4 + 8) is given because the literal holds zero bytes, where a
  // conversion from a plain C string would stop.
  std::string head("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01", 24);
  head.push_back(static_cast<char>(bit_depth));
  head.push_back(static_cast<char>(color_type));
  // Three zero bytes, for compression, filter and interlace, complete the 13 bytes of IHDR data.
  return head + std::string(3, '\0');
}

TEST(DescribeFileFormatTest, NamesWhatTheFirstBytesShow) {
  struct Case {
    const char* name;
    std::string head;
    FileFormat format;
    const char* description;
  };
  // The PNG rows show that the signature alone settles the format, while the wording needs a known
  // bit depth and colour type: 5 is no PNG colour type and 12 no PNG bit depth, so both fall back
  // to "a PNG file".
  const Case kCases[] = {
      {"empty", "", FileFormat::kEmpty, "an empty file"},
      {"PFM", "Pf\n3 2\n-1\n", FileFormat::kGrayPfm,
       "a grayscale PFM file (Pf)"},
      {"colour PFM", "PF\n3 2\n-1\n", FileFormat::kColorPfm,
       "a 3-channel PFM file (PF)"},
      {"16-bit gray PNG", PngHead(16, 0), FileFormat::kPng,
       "a 16-bit gray PNG"},
      {"8-bit RGB PNG", PngHead(8, 2), FileFormat::kPng, "an 8-bit RGB PNG"},
      {"1-bit gray PNG", PngHead(1, 0), FileFormat::kPng, "a 1-bit gray PNG"},
      {"8-bit palette PNG", PngHead(8, 3), FileFormat::kPng,
       "an 8-bit palette PNG"},
      {"16-bit gray and alpha PNG", PngHead(16, 4), FileFormat::kPng,
       "a 16-bit gray and alpha PNG"},
      {"16-bit RGBA PNG", PngHead(16, 6), FileFormat::kPng,
       "a 16-bit RGBA PNG"},
      {"PNG of an unknown colour type", PngHead(8, 5), FileFormat::kPng,
       "a PNG file"},
      {"PNG of an unknown bit depth", PngHead(12, 0), FileFormat::kPng,
       "a PNG file"},
      {"PNG signature only", "\x89PNG\r\n\x1a\n", FileFormat::kPng,
       "a PNG file"},
      {"NumPy", "\x93NUMPY\x01", FileFormat::kNpy, "a NumPy array file"},
      {"JPEG", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10),
       FileFormat::kOther, "a JPEG file"},
      {"GIF", "GIF89a", FileFormat::kOther, "a GIF file"},
      {"TIFF, little-endian", std::string("II*\0", 4), FileFormat::kOther,
       "a TIFF file"},
      {"TIFF, big-endian", std::string("MM\0*", 4), FileFormat::kOther,
       "a TIFF file"},
      {"WebP", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), FileFormat::kOther,
       "a WebP file"},
      {"OpenEXR", "\x76\x2f\x31\x01", FileFormat::kOther, "an OpenEXR file"},
      {"optical flow", "PIEH\x02\0\0\0", FileFormat::kOther,
       "an optical flow file (.flo)"},
      {"npz", "PK\x03\x04\x14", FileFormat::kOther,
       "a ZIP archive (a NumPy .npz file?)"},
      {"PGM", "P5\n3 2\n255\n", FileFormat::kOther, "a PGM file"},
      {"PPM", "P6\n3 2\n255\n", FileFormat::kOther, "a PPM file"},
      {"BMP", "BM\x36\0\0\0", FileFormat::kOther, "a BMP file"},
      {"text", "scene\treconstruction\r\n", FileFormat::kOther, "a text file"},
      {"binary", std::string("\0\x01\x02\x03", 4), FileFormat::kOther,
       "a file of unknown format"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.format, SniffFileFormat(c.head));
    EXPECT_EQ(c.description, DescribeFileFormat(c.head));
  }
}

TEST(ReadFileHeadTest, ReadsAtMostTheHeadOfAFile) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("file");
  ASSERT_TRUE(WriteFile(path, std::string(100, 'x')));
  std::string head;
  ASSERT_TRUE(ReadFileHeadAt(path, &head));
  // With 100 bytes in the file, this holds only while kFileHeadSize is at most 100.
  EXPECT_EQ(std::string(kFileHeadSize, 'x'), head);
  ASSERT_TRUE(WriteFile(path, "Pf"));
  ASSERT_TRUE(ReadFileHeadAt(path, &head));
  // The same string is reused, so the longer head read before must be replaced, not added to.
  EXPECT_EQ("Pf", head);
  EXPECT_FALSE(ReadFileHeadAt(scratch.File("missing"), &head));
}

}  // namespace
