/*
 * Tests ReadNpyImage on files assembled from bytes, so that parts of the format can be varied or
 * broken on their own. ReadBytes carries a byte string through a scratch file and returns outcome,
 * image and error together as an NpyRead. Accepted files cover header spellings, sample types,
 * byte orders and both array orders; refused ones pair a defect with its exact message. Where the
 * sign of zero matters, values are compared as bit patterns through Bits.
 */
#include "io/npy_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "util/file_util.h"
#include "util/image_util.h"
#include "util/npy_bytes.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct NpyRead {
  bool is_read = false;
  // Starts at -1 × -1, a size the reader does not accept from a file, so that a size it never set
  // cannot pass for a result.
  FloatImage image{-1, -1, {}};
  std::string error;
};

// Each call makes its own scratch folder, so no case depends on the file of another.
NpyRead ReadBytes(const std::string& bytes) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("map.npy");
  EXPECT_TRUE(WriteFile(path, bytes));
  NpyRead read;
  read.is_read = ReadNpyImage(path, &read.image, &read.error);
  return read;
}

std::vector<uint32_t> Bits(const std::vector<float>& values) {
  std::vector<uint32_t> bits(values.size());
  // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (!values.empty()) {
    std::memcpy(bits.data(), values.data(), values.size() * sizeof(float));
  }
  return bits;
}

std::vector<uint32_t> Bits(const FloatPixels& values) {
  return Bits(std::vector<float>(values.begin(), values.end()));
}

// A 2 × 3 map (top row first) that every sample type holds exactly.
const std::vector<float> kSixValues = {1.5f,      -2.0f, 0.25f,
                                       kInfinity, -0.0f, 65504.0f};

// Covers 6 types × 2 orders × 3 versions, 36 files in all. The narrowest type limits the values
// that can be used: 65504 is the largest finite float16.
TEST(ReadNpyImageTest, ReadsEveryLayoutIntoTheSameValues) {
  for (const char* descr : {"<f2", ">f2", "<f4", ">f4", "<f8", ">f8"}) {
    for (const bool is_fortran_order : {false, true}) {
      for (const int version : {1, 2, 3}) {
        NpyLayout layout;
        layout.descr = descr;
        layout.is_fortran_order = is_fortran_order;
        layout.major_version = version;
        SCOPED_TRACE(std::string(descr) +
                     (is_fortran_order ? " Fortran" : " C") + " version " +
                     std::to_string(version));
        const NpyRead read = ReadBytes(NpyMapFile(layout, 3, 2, kSixValues));
        ASSERT_TRUE(read.is_read) << read.error;
        EXPECT_EQ(3, read.image.width);
        EXPECT_EQ(2, read.image.height);
        EXPECT_EQ(Bits(kSixValues), Bits(read.image.pixels));
      }
    }
  }
}

TEST(ReadNpyImageTest, FortranOrderRunsDownTheColumns) {
  // Shape (2, 3) in Fortran order stores the columns (1 4) (2 5) (3 6).
  const std::string samples = NpySamples({}, 1, {1, 4, 2, 5, 3, 6});
  // With 2 rows, row r and column c sit at index 2 × c + r, so the 4 at index 1 belongs to row 1,
  // column 0. The samples were made with a width of 1, which keeps them in the order listed.
  const NpyRead read =
      ReadBytes(NpyFile(NpyHeaderDict("<f4", true, "(2, 3)"), samples));
  ASSERT_TRUE(read.is_read) << read.error;
  EXPECT_EQ(std::vector<float>({1, 2, 3, 4, 5, 6}), read.image.pixels);
}

TEST(ReadNpyImageTest, AcceptsHeaderVariants) {
  const std::string samples = NpySamples({}, 3, kSixValues);
  struct Case {
    const char* name;
    std::string header;
  };
  const Case kCases[] = {
      {"as NumPy writes it",
       "{'descr': '<f4', 'fortran_order': False, 'shape': (2, 3), }"},
      {"keys in another order",
       "{'shape': (2, 3), 'fortran_order': False, 'descr': '<f4'}"},
      {"double quotes",
       "{\"descr\": \"<f4\", \"fortran_order\": False, \"shape\": (2, 3)}"},
      {"no blanks", "{'descr':'<f4','fortran_order':False,'shape':(2,3)}"},
      {"comma after the last number",
       "{'descr': '<f4', 'fortran_order': False, 'shape': (2, 3,)}"},
      {"Python 2 longs",
       "{'descr': '<f4', 'fortran_order': False, 'shape': (2L, 3L), }"},
      {"tabs and line ends inside",
       "{\t'descr':\n'<f4',\r\n'fortran_order': False, 'shape': ( 2 , 3 ) }"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const NpyRead read = ReadBytes(NpyFile(c.header, samples));
    ASSERT_TRUE(read.is_read) << read.error;
    EXPECT_EQ(3, read.image.width);
    EXPECT_EQ(Bits(kSixValues), Bits(read.image.pixels));
  }
  // Neither the padding to 64 bytes nor the line feed is required.
  std::string unpadded = "\x93NUMPY\x01";
  const std::string header =
      "{'descr': '<f4', 'fortran_order': False, 'shape': (2, 3)}";
  // Minor version 0, then the header length in two bytes, low byte first. The header has 57
  // characters, so the high byte is 0 and the samples begin at byte 10 + 57 = 67, not on a
  // multiple of 4. Starting with a std::string makes + join the characters instead of adding their
  // codes.
  unpadded += std::string(1, '\0') + static_cast<char>(header.size()) + '\0' +
              header + samples;
  const NpyRead read = ReadBytes(unpadded);
  ASSERT_TRUE(read.is_read) << read.error;
  EXPECT_EQ(Bits(kSixValues), Bits(read.image.pixels));
}

TEST(ReadNpyImageTest, RefusesBrokenFilesWithTheirReason) {
  const std::string samples = NpySamples({}, 3, kSixValues);
  const std::string valid =
      NpyFile(NpyHeaderDict("<f4", false, "(2, 3)"), samples);
  auto with_header = [&](const std::string& header) {
    return NpyFile(header, samples);
  };
  auto with_descr = [&](const std::string& descr) {
    return NpyFile(NpyHeaderDict(descr, false, "(2, 3)"), samples);
  };
  auto with_shape = [&](const std::string& shape) {
    return NpyFile(NpyHeaderDict("<f4", false, shape), samples);
  };
  std::string version_4 = valid;
  // Byte 6 holds the major version and byte 7 the minor one.
  version_4[6] = 4;
  std::string version_1_1 = valid;
  version_1_1[7] = 1;
  // Version 2.0 gives the length in 4 bytes: 65537.
  const std::string long_header("\x93NUMPY\x02\0\x01\0\x01\0{", 13);
  // The bytes 0x40 0x01 declare 0x0140 = 320 bytes of header, but only 40 follow. The long header
  // above is cut short as well, yet reports the limit, so that check has to come before the one
  // against the file's end.
  std::string header_beyond_the_file = valid.substr(0, 8) + "\x40\x01";
  header_beyond_the_file += valid.substr(10, 40);
  const char kShortHeader[] = "The file ends in the NumPy header.";
  const char kSyntax[] = "Cannot parse the NumPy header.";
  const char kKeys[] =
      "The NumPy header does not hold exactly the keys 'descr', "
      "'fortran_order' and 'shape'.";
  const char kShape[] =
      "The NumPy header's 'shape' is not a tuple of whole numbers.";
  const char kNeeded[] = "; a float16, float32 or float64 map is needed.";
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;
  };
  // 65536 × 32768 is 2^31 pixels, one too many although each side fits, and the side beyond 64
  // bits must be refused, not wrapped round to a small number. The last two rows concern the
  // samples: a 2 × 3 map takes 24 bytes, so 23 are too few, and a shape of (3, 3) asks for 36.
  const Case kCases[] = {
      {"empty file", "", kShortHeader},
      {"magic only", "\x93NUMPY", kShortHeader},
      {"another magic", "\x93NUMPZ\x01" + valid.substr(7),
       "The file does not start with NumPy's magic string."},
      {"version 4.0", version_4, "Unknown NumPy format version 4.0."},
      {"version 1.1", version_1_1, "Unknown NumPy format version 1.1."},
      {"no header length", valid.substr(0, 9), kShortHeader},
      {"header longer than the limit", long_header,
       "The NumPy header is longer than 65536 bytes."},
      {"header longer than the file", header_beyond_the_file, kShortHeader},
      {"not a dict", with_header("['descr', '<f4']"), kSyntax},
      {"unclosed dict",
       with_header("{'descr': '<f4', 'fortran_order': False, 'shape': (2, 3)"),
       kSyntax},
      {"text after the dict",
       with_header(NpyHeaderDict("<f4", false, "(2, 3)") + "x"), kSyntax},
      {"unterminated string", with_header("{'descr: '<f4'}"), kSyntax},
      {"escape in a string", with_header("{'de\\x73cr': '<f4'}"), kSyntax},
      {"missing key", with_header("{'descr': '<f4', 'shape': (2, 3)}"), kKeys},
      {"extra key",
       with_header("{'descr': '<f4', 'fortran_order': False, 'shape': (2, 3), "
                   "'extra': 1}"),
       kKeys},
      {"key twice",
       with_header("{'descr': '<f4', 'fortran_order': False, 'shape': (2, 3), "
                   "'descr': '<f4'}"),
       kKeys},
      {"descr not a string",
       with_header("{'descr': 4, 'fortran_order': False, 'shape': (2, 3)}"),
       "The NumPy header's 'descr' is not a string."},
      {"fortran_order not a boolean",
       with_header("{'descr': '<f4', 'fortran_order': 0, 'shape': (2, 3)}"),
       "The NumPy header's 'fortran_order' is not True or False."},
      {"shape a list", with_shape("[2, 3]"), kShape},
      {"negative shape", with_shape("(-2, 3)"), kShape},
      {"shape of text", with_shape("('2', 3)"), kShape},
      {"structured array",
       with_header("{'descr': [('x', '<f4')], 'fortran_order': False, "
                   "'shape': (2, 3)}"),
       "The NumPy array holds records (a structured dtype); a float16, "
       "float32 or float64 map is needed."},
      {"int32", with_descr("<i4"),
       std::string("The NumPy array holds int32 values ('<i4')") + kNeeded},
      {"uint8", with_descr("|u1"),
       std::string("The NumPy array holds uint8 values ('|u1')") + kNeeded},
      {"uint16", with_descr(">u2"),
       std::string("The NumPy array holds uint16 values ('>u2')") + kNeeded},
      {"bool", with_descr("|b1"),
       std::string("The NumPy array holds bool values ('|b1')") + kNeeded},
      {"complex", with_descr("<c8"),
       std::string("The NumPy array holds complex64 values ('<c8')") + kNeeded},
      {"float128", with_descr("<f16"),
       std::string("The NumPy array holds float128 values ('<f16')") + kNeeded},
      {"Python objects", with_descr("|O"),
       std::string("The NumPy array holds Python object values ('|O')") +
           kNeeded},
      {"unknown type", with_descr("<q9"),
       std::string("The NumPy array holds values of another type ('<q9')") +
           kNeeded},
      {"unprintable type", with_descr("<\x01"),
       std::string("The NumPy array holds values of another type") + kNeeded},
      {"float32 of native order", with_descr("=f4"),
       "The NumPy array's type ('=f4') gives no byte order; '<' or '>' is "
       "needed."},
      {"float32 without order", with_descr("f4"),
       "The NumPy array's type ('f4') gives no byte order; '<' or '>' is "
       "needed."},
      {"a scalar", with_shape("()"),
       "The NumPy array has 0 dimensions; a 2-D map is needed."},
      {"1-D", with_shape("(6,)"),
       "The NumPy array has 1 dimension; a 2-D map is needed."},
      {"3-D", with_shape("(2, 3, 1)"),
       "The NumPy array has 3 dimensions; a 2-D map is needed."},
      {"more than 2^31 - 1 pixels", with_shape("(65536, 32768)"),
       "Invalid width or height."},
      {"a side of 2^31", with_shape("(2147483648, 1)"),
       "Invalid width or height."},
      {"a side beyond 64 bits", with_shape("(1, 99999999999999999999999)"),
       "Invalid width or height."},
      {"one byte short", valid.substr(0, valid.size() - 1),
       "The NumPy header declares more data than the file holds."},
      {"more rows than the data", with_shape("(3, 3)"),
       "The NumPy header declares more data than the file holds."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const NpyRead read = ReadBytes(c.bytes);
    EXPECT_FALSE(read.is_read);
    EXPECT_EQ(c.error, read.error);
  }
}

// The shape of 2^31 - 1 rows by 1 column still passes the size check, but would take 8589934588
// bytes as float32 against the 64 present. The refusal has to come from the file size, and the
// byte count must not overflow 32 bits on the way.
TEST(ReadNpyImageTest, HugeDeclaredSizeNeedsTheBytes) {
  for (const char* descr : {"<f4", ">f8", "<f2"}) {
    SCOPED_TRACE(descr);
    const NpyRead read = ReadBytes(NpyFile(
        NpyHeaderDict(descr, true, "(2147483647, 1)"), std::string(64, '\0')));
    EXPECT_FALSE(read.is_read);
    EXPECT_EQ("The NumPy header declares more data than the file holds.",
              read.error);
    // No capacity means that no memory for the pixels is held after the refusal.
    EXPECT_EQ(0u, read.image.pixels.capacity());
  }
}

TEST(ReadNpyImageTest, RoundsFloat64ToTheNearestFloat) {
  const float kMax = std::numeric_limits<float>::max();
  const float kSmallest = std::numeric_limits<float>::denorm_min();
  struct Case {
    const char* name;
    double stored;
    float expected;
  };
  // A value halfway between two floats goes to the one whose last bit is 0. Just above 1 floats
  // are 2^-23 apart, so 1 + 2^-24 is a tie and falls to 1. The largest float is 2^128 - 2^104;
  // halfway from there to 2^128 lies 2^128 - 2^103, from which point the result is infinity. At
  // the bottom the steps are 2^-149, so 2^-150 is a tie that falls to zero.
  const Case kCases[] = {
      {"0.1 to the nearer neighbour", 0.1, 0.1f},
      {"halfway above 1 goes to the even 1", 1 + std::ldexp(1, -24), 1.0f},
      {"halfway above 1 + 2^-23 goes to the even 1 + 2^-22",
       1 + 3 * std::ldexp(1, -24), 1 + std::ldexp(1.0f, -22)},
      {"just above halfway goes up",
       1 + std::ldexp(1, -24) + std::ldexp(1, -50), 1 + std::ldexp(1.0f, -23)},
      {"the largest float", kMax, kMax},
      {"just below the overflow bound stays the largest float",
       std::ldexp(1, 128) - std::ldexp(1, 103) - std::ldexp(1, 76), kMax},
      {"the overflow bound 2^128 - 2^103 is infinity",
       std::ldexp(1, 128) - std::ldexp(1, 103), kInfinity},
      {"1e300", 1e300, kInfinity},
      {"-1e300", -1e300, -kInfinity},
      {"the smallest subnormal", std::ldexp(1, -149), kSmallest},
      {"half the smallest subnormal ties to zero", std::ldexp(1, -150), 0.0f},
      {"1.5 times the smallest subnormal ties to 2 times",
       1.5 * std::ldexp(1, -149), 2 * kSmallest},
      {"1e-50 is zero", 1e-50, 0.0f},
      {"-1e-50 is negative zero", -1e-50, -0.0f},
      {"infinity", std::numeric_limits<double>::infinity(), kInfinity},
      {"-infinity", -std::numeric_limits<double>::infinity(), -kInfinity},
  };
  for (const bool is_big_endian : {false, true}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + (is_big_endian ? ", >f8" : ", <f8"));
      std::string samples;
      uint64_t bits;
      std::memcpy(&bits, &c.stored, sizeof(bits));
      // Shifting writes the bytes in the chosen order whatever the machine's own is. For 1.0,
      // 0x3FF0000000000000, the big-endian loop shifts by 56 and then 48 and emits 3F, F0; the
      // other starts with the zero byte at shift 0.
      for (int i = 0; i < 8; ++i) {
        samples.push_back(
            static_cast<char>(bits >> (is_big_endian ? 56 - 8 * i : 8 * i)));
      }
      const NpyRead read = ReadBytes(
          NpyFile(NpyHeaderDict(is_big_endian ? ">f8" : "<f8", false, "(1, 1)"),
                  samples));
      ASSERT_TRUE(read.is_read) << read.error;
      // With == a result of 0.0 would pass for the expected -0.0.
      EXPECT_EQ(Bits(std::vector<float>{c.expected}), Bits(read.image.pixels));
    }
  }
}

TEST(ReadNpyImageTest, NanStaysNan) {
  const double kNans[] = {std::numeric_limits<double>::quiet_NaN(),
                          -std::numeric_limits<double>::quiet_NaN()};
  for (const double nan : kNans) {
    std::string samples(reinterpret_cast<const char*>(&nan), 8);
    const NpyRead wide =
        ReadBytes(NpyFile(NpyHeaderDict("<f8", false, "(1, 1)"), samples));
    ASSERT_TRUE(wide.is_read) << wide.error;
    // Being NaN is all that is asked; sign and payload are not compared.
    EXPECT_TRUE(std::isnan(wide.image.pixels[0]));
  }
  // A half NaN with a payload, and a signalling one.
  for (const char* half : {"\x01\x7c", "\x00\x7e", "\xff\xff"}) {
    // The low byte comes first, so these are 0x7C01, 0x7E00 and 0xFFFF, with all exponent bits set
    // and a mantissa other than 0. The length 2 is given because the second one starts with a zero
    // byte.
    const NpyRead read = ReadBytes(
        NpyFile(NpyHeaderDict("<f2", false, "(1, 1)"), std::string(half, 2)));
    ASSERT_TRUE(read.is_read) << read.error;
    EXPECT_TRUE(std::isnan(read.image.pixels[0]));
  }
}

TEST(ReadNpyImageTest, ReadsEveryFloat16Exactly) {
  // All 65536 half values in a 256 × 256 map; each read value must be the
  // one ldexp gives for its bits.
  std::string samples;
  // Each pattern is stored high byte first, as '>f2' asks, and in rising order, so the pixel at
  // index bits holds the value of that very pattern.
  for (uint32_t bits = 0; bits < 0x10000; ++bits) {
    samples.push_back(static_cast<char>(bits >> 8));
    samples.push_back(static_cast<char>(bits & 0xFF));
  }
  const NpyRead read =
      ReadBytes(NpyFile(NpyHeaderDict(">f2", false, "(256, 256)"), samples));
  ASSERT_TRUE(read.is_read) << read.error;
  ASSERT_EQ(65536u, read.image.pixels.size());
  for (uint32_t bits = 0; bits < 0x10000; ++bits) {
    SCOPED_TRACE(bits);
    const float value = read.image.pixels[bits];
    const int exponent = (bits >> 10) & 0x1F;
    const int mantissa = bits & 0x3FF;
    const bool is_negative = (bits & 0x8000) != 0;
    // NaN is unequal even to itself, so it is checked apart and skips the comparisons below.
    if (exponent == 0x1F && mantissa != 0) {
      EXPECT_TRUE(std::isnan(value));
      continue;
    }
    // A half has 5 exponent and 10 mantissa bits. Exponent 0 means mantissa × 2^-24; for other
    // finite values the hidden 1024 is added. For 0x3C00, exponent 15 and mantissa 0, that is 1024
    // × 2^-10 = 1; for 0x7BFF it is 2047 × 2^5 = 65504.
    const double magnitude =
        exponent == 0x1F ? std::numeric_limits<double>::infinity()
        : exponent == 0  ? std::ldexp(mantissa, -24)
                         : std::ldexp(1024 + mantissa, exponent - 25);
    EXPECT_EQ(is_negative ? -magnitude : magnitude, value);
    // Needed for 0x8000, since -0.0 and 0.0 compare equal above.
    EXPECT_EQ(is_negative, std::signbit(value));
  }
}

// An array without elements is a valid file, not an error, even though no sample bytes follow the
// header.
TEST(ReadNpyImageTest, ZeroSizeGivesNoPixels) {
  for (const char* descr : {"<f4", ">f8"}) {
    for (const char* shape : {"(0, 3)", "(3, 0)", "(0, 0)"}) {
      SCOPED_TRACE(std::string(descr) + " " + shape);
      // The third character of the type picks the array order, so '<f4' is tried in C order and
      // '>f8' in Fortran order.
      const NpyRead read =
          ReadBytes(NpyFile(NpyHeaderDict(descr, descr[2] == '8', shape), ""));
      ASSERT_TRUE(read.is_read) << read.error;
      EXPECT_TRUE(read.image.pixels.empty());
    }
  }
}

TEST(ReadNpyImageTest, IgnoresBytesAfterTheSamples) {
  const NpyRead read =
      ReadBytes(NpyMapFile({}, 3, 2, kSixValues) + "extra bytes");
  ASSERT_TRUE(read.is_read) << read.error;
  EXPECT_EQ(Bits(kSixValues), Bits(read.image.pixels));
}

TEST(ReadNpyImageTest, NeedsARegularFile) {
  ScratchDirectory scratch;
  FloatImage image;
  // A text set beforehand shows that a successful read leaves the error string alone.
  std::string error = "earlier";
  ASSERT_TRUE(
      WriteFile(scratch.File("map.npy"), NpyMapFile({}, 3, 2, kSixValues)));
  EXPECT_TRUE(ReadNpyImage(scratch.File("map.npy"), &image, &error));
  EXPECT_EQ("earlier", error);
  EXPECT_FALSE(ReadNpyImage(scratch.File("missing.npy"), &image, &error));
  EXPECT_EQ("File cannot be opened.", error);
  int ends[2];
  ASSERT_EQ(0, pipe(ends));
  // The pipe gets a complete, valid map, so only its kind can be the reason for the refusal. The
  // bytes are few enough to fit in the pipe's buffer, so the write returns although nothing reads
  // yet.
  const std::string bytes = NpyMapFile({}, 3, 2, kSixValues);
  ASSERT_EQ(static_cast<ssize_t>(bytes.size()),
            write(ends[1], bytes.data(), bytes.size()));
  // With the writing end closed, a reader would meet the end of the data instead of waiting for
  // more.
  close(ends[1]);
  EXPECT_FALSE(
      ReadNpyImage("/dev/fd/" + std::to_string(ends[0]), &image, &error));
  EXPECT_EQ("Not a regular file.", error);
  close(ends[0]);
}

}  // namespace
