#ifndef TEST_UTIL_H_
#define TEST_UTIL_H_

#include <sys/resource.h>

#include <cstdint>
#include <string>
#include <vector>

// A fresh directory under the system's temporary folder, removed with
// everything in it when the object goes.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` inside the directory.
  std::string File(const std::string& name) const;

 private:
  std::string path_;
};

bool WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// The names in a directory, sorted; empty when it cannot be read.
std::vector<std::string> ListDirectory(const std::string& path);

// The header of a grayscale PFM file: "Pf", the size line, the scale line.
std::string PfmHeader(int32_t width, int32_t height, const char* scale);

// The samples of `pixels` (row-major, top row first) as a PFM stores them:
// bottom row first, in the given byte order.
std::string PfmSamples(int32_t width, const std::vector<float>& pixels,
                       bool is_big_endian);

// A whole little-endian PFM file.
std::string PfmFile(int32_t width, int32_t height,
                    const std::vector<float>& pixels);

// What a test PNG holds. `samples` has one value per channel and pixel of
// the colour type, row-major, each below 2^bit_depth; a palette image has one
// index per pixel into `palette` (RGB triples).
struct TestPng {
  uint32_t width = 0;
  uint32_t height = 0;
  int color_type = 0;  // PNG_COLOR_TYPE_*
  int bit_depth = 8;
  std::vector<uint16_t> samples;
  std::vector<uint8_t> palette;
  // For a palette image: alpha per palette entry. For gray or RGB: the
  // colour (one or three samples) that counts as transparent.
  std::vector<uint16_t> transparency;
  bool is_interlaced = false;
};

bool WriteTestPng(const std::string& path, const TestPng& png);

// An 8-bit gray PNG of the given bytes (row-major, top row first).
bool WriteGrayPng(const std::string& path, uint32_t width, uint32_t height,
                  const std::vector<uint8_t>& bytes);

// The bytes of a PNG file with another size in its IHDR chunk, whose CRC is
// made to match.
std::string WithPngHeaderSize(std::string bytes, uint32_t width,
                              uint32_t height);

// The bytes of a PNG file with one more chunk right after IHDR, its length
// and CRC made to match.
std::string WithPngChunkAfterHeader(const std::string& bytes,
                                    const std::string& type,
                                    const std::string& data);

// A zlib stream of `size` zero bytes: a few hundred times smaller.
std::string CompressedZeros(size_t size);

// A PNG as stored, decoded without transformations.
struct DecodedPng {
  uint32_t width = 0;
  uint32_t height = 0;
  int bit_depth = 0;
  int color_type = 0;
  int interlace_method = 0;
  std::vector<uint8_t> bytes;  // the rows, top row first
};

bool DecodePng(const std::string& path, DecodedPng* png);

// What one run of a program gave.
struct RunResult {
  int exit_status = -1;  // -1 when it did not exit normally
  int signal = 0;        // the signal that ended it, or 0
  std::string standard_output;
  std::string standard_error;
  long peak_memory_kib = 0;  // maximum resident set size
};

// Runs `program`, found on PATH when it has no slash, with `arguments`
// (argument 0 is `program` itself), its
// standard output and error captured. A non-zero `address_space_limit`
// bounds the child's address space in bytes.
RunResult RunProgram(const std::string& program,
                     const std::vector<std::string>& arguments,
                     rlim_t address_space_limit = 0);

// Runs the disparity-eval binary under test; behind the command in the
// environment variable DISPARITY_EVAL_WRAPPER when it is set (valgrind, for
// instance).
RunResult RunTool(const std::vector<std::string>& arguments);

// Runs the disparity-eval-batch binary under test, behind the same wrapper.
RunResult RunBatchTool(const std::vector<std::string>& arguments);

// Tells whether RunTool runs the binary behind a wrapper, which changes its
// memory use.
bool IsToolWrapped();

#endif  // TEST_UTIL_H_
