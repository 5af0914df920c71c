// Damaged and hostile input files: each ends the run with the tool's own
// message, no signal, nothing on standard output and little memory.

#include <gtest/gtest.h>
#include <png.h>

#include <limits>

#include "util/file_util.h"
#include "util/image_util.h"
#include "util/process_util.h"

namespace {

// 65536 KiB, in the unit of run.peak_memory_kib. The 200 MB of text in
// HugeAncillaryChunksAreSkipped would break this limit if the tool held it inflated in memory.
constexpr long kMemoryLimitKib = 64 * 1024;

// Valid 2 × 2 inputs; a case replaces one of them.
struct Inputs {
  // Must stay the first member: members are initialised in declaration order, and the three paths
  // below call scratch.File().
  ScratchDirectory scratch;
  std::string reconstruction = scratch.File("reconstruction.pfm");
  std::string ground_truth = scratch.File("ground_truth.pfm");
  std::string mask = scratch.File("mask.png");

  // The maps differ in one sample, 4 against 5, and the mask keeps all four pixels. EXPECT_TRUE
  // rather than ASSERT_TRUE, because a fatal assertion returns from its function and does not
  // compile in a constructor.
  Inputs() {
    EXPECT_TRUE(WriteFile(reconstruction, PfmFile(2, 2, {1, 2, 3, 4})));
    EXPECT_TRUE(WriteFile(ground_truth, PfmFile(2, 2, {1, 2, 3, 5})));
    EXPECT_TRUE(WriteGrayPng(mask, 2, 2, {255, 255, 255, 255}));
  }

  // Reads the files as they are at the time of the call, so a test may overwrite one of them under
  // the same path and run again.
  RunResult Run() const {
    return RunTool({reconstruction, ground_truth, mask});
  }
};

// Returns the last line without its line end. "a\nb\n" has size 4: the search goes back from index
// 2, finds the line end at 1, and substr(2, 1) gives "b". With a single line "b\n" nothing is
// found and the result starts at 0.
std::string LastLine(const std::string& text) {
  // The prefix keeps a message that lacks its final line end from comparing equal to the expected
  // one.
  if (text.empty() || text.back() != '\n') return "(no line end) " + text;
  const size_t start = text.rfind('\n', text.size() - 2);
  return text.substr(
      start == std::string::npos ? 0 : start + 1,
      text.size() - (start == std::string::npos ? 0 : start + 1) - 1);
}

// Only the last line of standard error is compared, so other lines may come before the tool's own
// message. A case that crashes shows up as a nonzero signal.
void ExpectRefused(const RunResult& run, int exit_status,
                   const std::string& message) {
  EXPECT_EQ(0, run.signal);
  EXPECT_EQ(exit_status, run.exit_status);
  EXPECT_EQ("", run.standard_output);
  EXPECT_EQ(message, LastLine(run.standard_error));
  // Sanitizers and wrappers need memory of their own.
#if !defined(__SANITIZE_ADDRESS__)
  if (!IsToolWrapped()) {
    EXPECT_LT(run.peak_memory_kib, kMemoryLimitKib);
  }
#endif
}

// The boundaries between the chunks of a PNG file, after the signature.
std::vector<size_t> ChunkBoundaries(const std::string& png) {
  std::vector<size_t> boundaries;
  // Starts after the 8-byte signature and goes on while a chunk's length and type, 8 bytes, still
  // fit.
  for (size_t offset = 8; offset + 8 <= png.size();) {
    boundaries.push_back(offset);
    // The length is big-endian. Each byte goes through uint8_t first, since a plain char of 0x80
    // or more may be negative and would set the higher bits.
    const uint32_t length =
        (uint32_t{static_cast<uint8_t>(png[offset])} << 24) |
        (uint32_t{static_cast<uint8_t>(png[offset + 1])} << 16) |
        (uint32_t{static_cast<uint8_t>(png[offset + 2])} << 8) |
        static_cast<uint8_t>(png[offset + 3]);
    // The length counts the data alone; length field, type and CRC add 4 bytes each. IHDR at 8
    // holds 13 bytes, so the next boundary is 8 + 12 + 13 = 33.
    offset += 12 + length;
  }
  return boundaries;
}

TEST(HostileInputTest, DamagedPfmFiles) {
  // Little-endian samples, to match the scale of -1 in the headers below.
  const std::string samples = PfmSamples(2, {1, 2, 3, 4}, false);
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // The sizes -2 and -2 multiply to 4, just the number of samples present, so a check of the
  // product alone would let them pass. The NUL case gives its length of 11, because a string built
  // from the bare literal would end at the NUL.
  const Case kCases[] = {
      {"empty", "", "Cannot read start of file content (1)."},
      {"only Pf", "Pf", "Cannot read start of file content (2)."},
      {"2147483647 x 1 and a few bytes", "Pf\n2147483647 1\n-1\n" + samples,
       "Cannot read image content."},
      {"65536 x 65536 and a few bytes", "Pf\n65536 65536\n-1\n" + samples,
       "Invalid width or height."},
      {"negative sizes", "Pf\n-2 -2\n-1\n" + samples,
       "Invalid width or height."},
      {"overflowing numbers",
       "Pf\n99999999999999999999999999 99999999999999999999999999\n-1\n" +
           samples,
       "Invalid width or height."},
      {"NUL in the size line", std::string("Pf\n2\0 2\n-1\n", 11) + samples,
       "Cannot read width and height."},
      {"10 MB comment line",
       "Pf\n#" + std::string(10 << 20, 'c') + "\n2 2\n-1\n" + samples,
       "Cannot read width and height."},
      {"samples one byte short", PfmHeader(2, 2, "-1") + samples.substr(1),
       "Cannot read image content."},
  };
  // Each content is tried in both roles, with fresh inputs so that the other files stay valid. The
  // exit status depends on the role: 2 for the reconstruction, 1 for the ground truth.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    {
      Inputs inputs;
      ASSERT_TRUE(WriteFile(inputs.reconstruction, c.bytes));
      ExpectRefused(inputs.Run(), 2,
                    "Cannot open or parse the reconstruction PFM file: " +
                        inputs.reconstruction + " (Error: " + c.reason + ")");
    }
    {
      Inputs inputs;
      ASSERT_TRUE(WriteFile(inputs.ground_truth, c.bytes));
      ExpectRefused(inputs.Run(), 1,
                    "Cannot open or parse the ground truth PFM file: " +
                        inputs.ground_truth + " (Error: " + c.reason + ")");
    }
  }
}

TEST(HostileInputTest, NonFiniteScalesAreNumbers) {
  const Inputs reference;
  const std::string expected = reference.Run().standard_output;
  // NaN is not above zero (little-endian); infinity is (big-endian).
  const struct {
    const char* scale;
    bool is_big_endian;
  } kScales[] = {
      {"nan", false}, {"-nan", false}, {"inf", true}, {"-inf", false}};
  // The samples are stored in the byte order that the scale's sign should select. Read in the
  // other order they would be different numbers, so equal output shows that the order was right
  // too.
  for (const auto& scale : kScales) {
    SCOPED_TRACE(scale.scale);
    Inputs inputs;
    ASSERT_TRUE(
        WriteFile(inputs.reconstruction,
                  PfmHeader(2, 2, scale.scale) +
                      PfmSamples(2, {1, 2, 3, 4}, scale.is_big_endian)));
    const RunResult run = inputs.Run();
    EXPECT_EQ(0, run.exit_status);
    EXPECT_EQ(expected, run.standard_output);
  }
}

TEST(HostileInputTest, DamagedMasks) {
  Inputs inputs;
  const std::string valid = ReadFile(inputs.mask);
  const std::string mask_message =
      "Cannot open or parse the non-occluded mask file: " + inputs.mask;
  std::vector<std::pair<std::string, std::string>> cases = {
      {"not a PNG", "GIF89a this is not a PNG file"},
      {"signature cut short", valid.substr(0, 5)},
      // Found by the fuzzer: a tEXt chunk whose length field says 1.7 GB.
      {"tEXt chunk declaring 1.7 GB",
       std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x02\0\0\0\x02"
                   "\x08\0\0\0\0\x57\xdd\x52\xf8iTXttEXt\0\0\0\x1eIDAT\x08\x82",
                   51)},
  };
  std::string bad_header_crc = valid;
  // Byte 29 is the first of the IHDR CRC: 8 of signature, 4 of length, 4 of type and 13 of data
  // come before it.
  bad_header_crc[29] ^= 0x55;
  cases.push_back({"bad IHDR CRC", bad_header_crc});
  std::string bad_data_crc = valid;
  const std::vector<size_t> boundaries = ChunkBoundaries(valid);
  ASSERT_GE(boundaries.size(), 3u);  // IHDR, IDAT ..., IEND
  // The byte before the third boundary is the last CRC byte of the second chunk. The assertion
  // above keeps the index in range.
  bad_data_crc[boundaries[2] - 1] ^= 0x55;
  cases.push_back({"bad IDAT CRC", bad_data_crc});
  // The reader stops after the image rows, so only cuts before the end of
  // the image data are damage; the last boundary is that of IEND.
  for (size_t i = 0; i + 1 < boundaries.size(); ++i) {
    cases.push_back({"cut at byte " + std::to_string(boundaries[i]),
                     valid.substr(0, boundaries[i])});
    // Ten bytes are the length, the type and two more, so the cut falls after the chunk has been
    // announced.
    cases.push_back(
        {"cut inside the chunk at byte " + std::to_string(boundaries[i]),
         valid.substr(0, boundaries[i] + 10)});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    ASSERT_TRUE(WriteFile(inputs.mask, c.second));
    ExpectRefused(inputs.Run(), 1, mask_message);
  }
}

TEST(HostileInputTest, HugeMaskHeaderCostsNoMemory) {
  // A real 100000 × 100000 mask would take 10 GB; only its header says so.
  Inputs inputs;
  // The expected message is about the size, not about parsing: the header is accepted and then
  // compared with the 2 × 2 ground truth.
  ASSERT_TRUE(WriteFile(
      inputs.mask, WithPngHeaderSize(ReadFile(inputs.mask), 100000, 100000)));
  ExpectRefused(inputs.Run(), 1,
                "Non-occluded mask size does not fit the ground truth image "
                "size.");
}

TEST(HostileInputTest, HugeAncillaryChunksAreSkipped) {
  Inputs inputs;
  const std::string valid = ReadFile(inputs.mask);
  // Taken before the loop overwrites the mask.
  const std::string expected = inputs.Run().standard_output;
  struct Case {
    const char* name;
    std::string type;
    std::string data;
  };
  // In both chunk types a NUL ends the keyword; the second NUL of zTXt is the compression method.
  // The NULs need an explicit length or count, as a plain literal would lose them.
  const Case kCases[] = {
      // 200 MB of text packed into about 200 kB.
      {"zTXt bomb", "zTXt",
       std::string("Comment\0\0", 9) + CompressedZeros(200 << 20)},
      {"9 MB text", "tEXt",
       "Comment" + std::string(1, '\0') + std::string(9 << 20, 't')},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Built from the valid bytes each time, so the chunks do not add up from case to case.
    ASSERT_TRUE(
        WriteFile(inputs.mask, WithPngChunkAfterHeader(valid, c.type, c.data)));
    const RunResult run = inputs.Run();
    EXPECT_EQ(0, run.exit_status) << run.standard_error;
    EXPECT_EQ(expected, run.standard_output);
#if !defined(__SANITIZE_ADDRESS__)
    if (!IsToolWrapped()) {
      EXPECT_LT(run.peak_memory_kib, kMemoryLimitKib);
    }
#endif
  }
}

TEST(HostileInputTest, UnusualValidMasksAreRead) {
  const Inputs reference;
  const std::string expected = reference.Run().standard_output;
  struct Case {
    const char* name;
    int color_type;
    int bit_depth;
    std::vector<uint16_t> samples;
    std::vector<uint16_t> transparency;
    bool is_interlaced;
  };
  // Every case stands for the all-255 mask of the reference. Palette index 1 is white with alpha
  // 9, and the gray-alpha pairs hold gray 255 with alpha 0, 10, 128 and 255, so transparency must
  // not change what the mask says.
  const Case kCases[] = {
      {"interlaced", PNG_COLOR_TYPE_GRAY, 8, {255, 255, 255, 255}, {}, true},
      {"16-bit",
       PNG_COLOR_TYPE_GRAY,
       16,
       {65535, 65535, 65535, 65535},
       {},
       false},
      {"palette with tRNS",
       PNG_COLOR_TYPE_PALETTE,
       8,
       {1, 1, 1, 1},
       {0, 9},
       false},
      {"gray with alpha",
       PNG_COLOR_TYPE_GRAY_ALPHA,
       8,
       {255, 0, 255, 10, 255, 128, 255, 255},
       {},
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Inputs inputs;
    TestPng png;
    png.width = 2;
    png.height = 2;
    png.color_type = c.color_type;
    png.bit_depth = c.bit_depth;
    png.samples = c.samples;
    png.palette = {0, 0, 0, 255, 255, 255};
    png.transparency = c.transparency;
    png.is_interlaced = c.is_interlaced;
    ASSERT_TRUE(WriteTestPng(inputs.mask, png));
    const RunResult run = inputs.Run();
    EXPECT_EQ(0, run.exit_status) << run.standard_error;
    EXPECT_EQ(expected, run.standard_output);
    // Not even a warning is allowed for these files.
    EXPECT_EQ("", run.standard_error);
  }
}

}  // namespace
