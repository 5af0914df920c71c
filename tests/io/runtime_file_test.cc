/*
 * Runs ReadRuntimeFile on small text files and checks the number of seconds or the exact error.
 * ReadText writes a text to a scratch file and hands it to ReadPath, which tests also call
 * directly for paths that are missing, unreadable or not files. The accepted form is one unsigned
 * plain decimal with blanks around it and at most one line break at the end. On failure the output
 * number must keep the value it had before the call.
 */
#include "io/runtime_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <string>

#include "util/file_util.h"
#include "util/locale_util.h"
#include "util/prerequisites.h"

namespace {

// A minus sign is refused, so no successful read can produce this value, and finding it shows that
// the output was left alone.
constexpr double kUnchanged = -7.0;

struct RuntimeRead {
  bool is_read = false;
  double seconds = kUnchanged;
  std::string error;
};

RuntimeRead ReadPath(const std::string& path) {
  RuntimeRead read;
  read.is_read = ReadRuntimeFile(path, &read.seconds, &read.error);
  return read;
}

// Uses EXPECT_TRUE for the write, as ASSERT_TRUE does not compile in a function that returns a
// value.
RuntimeRead ReadText(const std::string& text) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("runtime.txt");
  EXPECT_TRUE(WriteFile(path, text));
  return ReadPath(path);
}

TEST(ReadRuntimeFileTest, ReadsPlainDecimals) {
  struct Case {
    std::string text;
    double seconds;
  };
  // The longest text is kMaxRuntimeFileBytes - 2 blanks plus two bytes, which meets the limit
  // exactly. A 1 with 308 zeros is still below the largest double, about 1.8 × 10^308.
  const Case kCases[] = {
      {"12", 12},
      {"0", 0},
      {"0.5", 0.5},
      {"3.", 3},
      {".25", 0.25},
      {"007.50", 7.5},
      {"12\n", 12},
      {"12\r\n", 12},
      {" \t1.5 \t", 1.5},
      {"  2 \r\n", 2},
      // The nearest doubles, not a sum of digit values in any precision.
      {"0.1", 0.1},
      {"0.30000000000000004", 0.30000000000000004},
      // 2^53 + 1 lies halfway; the even neighbour 2^53 is nearest.
      {"9007199254740993", 9007199254740992.0},
      {"1" + std::string(308, '0'), 1e308},
      // Smaller than the least double: rounds to zero, which is finite.
      {"0." + std::string(400, '0') + "1", 0},
      // Exactly the longest file read.
      {std::string(kMaxRuntimeFileBytes - 2, ' ') + "1\n", 1},
  };
  for (const Case& c : kCases) {
    // Some texts are hundreds of characters or more, so the trace shows only the first 40.
    SCOPED_TRACE(c.text.substr(0, 40));
    const RuntimeRead read = ReadText(c.text);
    ASSERT_TRUE(read.is_read) << read.error;
    // Compares exactly, with no tolerance, so a parse that is off by one unit in the last place
    // fails.
    EXPECT_EQ(c.seconds, read.seconds);
  }
}

TEST(ReadRuntimeFileTest, RefusesAnythingElse) {
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  };
  // The nul byte case passes its length, 3, since a string built from the bare literal would end
  // at the nul. The byte order mark is a separate literal because a hexadecimal escape takes in
  // all hex digits after it, and would swallow the 12. A 1 with 309 zeros is the first power of
  // ten beyond a double, and the last text is one byte longer than the limit.
  const Case kCases[] = {
      {"empty", "", kRuntimeNotPlainNumber},
      {"blanks only", " \t\n", kRuntimeNotPlainNumber},
      {"line break only", "\n", kRuntimeNotPlainNumber},
      {"a point alone", ".", kRuntimeNotPlainNumber},
      {"minus", "-1", kRuntimeNotPlainNumber},
      {"plus", "+1", kRuntimeNotPlainNumber},
      {"exponent", "1e3", kRuntimeNotPlainNumber},
      {"capital exponent", "1.5E3", kRuntimeNotPlainNumber},
      {"hexadecimal", "0x10", kRuntimeNotPlainNumber},
      {"infinity", "inf", kRuntimeNotPlainNumber},
      {"not a number", "nan", kRuntimeNotPlainNumber},
      {"decimal comma", "1,5", kRuntimeNotPlainNumber},
      {"grouped digits", "1 000", kRuntimeNotPlainNumber},
      {"two points", "1.2.3", kRuntimeNotPlainNumber},
      {"a unit", "12s", kRuntimeNotPlainNumber},
      {"a second line", "12\n13\n", kRuntimeNotPlainNumber},
      {"two line breaks", "12\n\n", kRuntimeNotPlainNumber},
      {"a line break first", "\n12", kRuntimeNotPlainNumber},
      {"a blank after the line break", "12\n ", kRuntimeNotPlainNumber},
      {"a carriage return alone", "12\r", kRuntimeNotPlainNumber},
      {"two carriage returns", "12\r\r\n", kRuntimeNotPlainNumber},
      {"vertical tab", "\v12", kRuntimeNotPlainNumber},
      {"a nul byte after the number", std::string("12\0", 3),
       kRuntimeNotPlainNumber},
      {"byte order mark",
       "\xEF\xBB\xBF"
       "12",
       kRuntimeNotPlainNumber},
      {"beyond the largest double", "1" + std::string(309, '0'),
       kRuntimeTooLarge},
      {"one byte over the limit",
       std::string(kMaxRuntimeFileBytes - 1, ' ') + "1\n", kRuntimeTooLong},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const RuntimeRead read = ReadText(c.text);
    EXPECT_FALSE(read.is_read);
    EXPECT_EQ(c.error, read.error);
    EXPECT_EQ(kUnchanged, read.seconds);
  }
}

TEST(ReadRuntimeFileTest, RefusesWhatIsNotAReadableFile) {
  ScratchDirectory scratch;
  const RuntimeRead missing = ReadPath(scratch.File("missing.txt"));
  EXPECT_FALSE(missing.is_read);
  EXPECT_EQ(kCannotOpenFile, missing.error);
  EXPECT_EQ(kUnchanged, missing.seconds);

  // A directory exists and can be opened for reading on POSIX systems, so it needs its own error,
  // apart from that of a missing file.
  const RuntimeRead directory = ReadPath(scratch.path());
  EXPECT_FALSE(directory.is_read);
  EXPECT_EQ(kNotRegularFile, directory.error);
  EXPECT_EQ(kUnchanged, directory.seconds);
}

TEST(ReadRuntimeFileTest, RefusesAFileWithoutReadPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  ScratchDirectory scratch;
  const std::string path = scratch.File("runtime.txt");
  ASSERT_TRUE(WriteFile(path, "12\n"));
  // Mode 0 takes the read permission from the owner too, so opening fails although the content is
  // valid.
  ASSERT_EQ(0, chmod(path.c_str(), 0));
  const RuntimeRead read = ReadPath(path);
  EXPECT_FALSE(read.is_read);
  EXPECT_EQ(kCannotOpenFile, read.error);
}

TEST(ReadRuntimeFileTest, ReadsThePointInEveryLocale) {
  // With a decimal comma, a locale-bound parse reads "0.5" as 0.
  const std::string previous = setlocale(LC_NUMERIC, nullptr);
  const char* comma_locale = SetCommaLocale();
  if (!comma_locale) {
    // The locale belongs to the whole process, so it is put back on this path as well, before the
    // test is given up.
    setlocale(LC_NUMERIC, previous.c_str());
    MISSING_PREREQUISITE(kNoCommaLocale);
  }
  const RuntimeRead read = ReadText("0.5\n");
  // Restored before the assertions, since a failing ASSERT_TRUE returns at once and would leave
  // the comma locale to later tests.
  setlocale(LC_NUMERIC, previous.c_str());
  SCOPED_TRACE(comma_locale);
  ASSERT_TRUE(read.is_read) << read.error;
  EXPECT_EQ(0.5, read.seconds);
}

}  // namespace
