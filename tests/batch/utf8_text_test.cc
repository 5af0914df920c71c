/*
 * Runs IsValidUtf8 over a table of byte strings, pairing sequences just inside each limit of UTF-8
 * with ones just outside it.
 */
#include "batch/utf8_text.h"

#include <gtest/gtest.h>

namespace {

TEST(IsValidUtf8Test, AcceptsWellFormedSequencesOnly) {
  struct Case {
    const char* name;
    std::string text;
    bool is_valid;
  };
  // The bytes ED 9F BF and EE 80 80 are U+D7FF and U+E000, the neighbours of the surrogate range;
  // F4 90 80 80 would be U+110000. The overlong cases all spell "/" (2F) in more bytes than it
  // needs.
  const Case kCases[] = {
      {"empty", "", true},
      {"ASCII", "scene 1/disp0.pfm", true},
      {"two bytes", "caf\xC3\xA9", true},
      {"three bytes", "\xE2\x82\xAC", true},
      {"four bytes", "\xF0\x9D\x84\x9E", true},
      {"the last code point U+10FFFF", "\xF4\x8F\xBF\xBF", true},
      {"just below the surrogates", "\xED\x9F\xBF", true},
      {"just above the surrogates", "\xEE\x80\x80", true},
      {"stray continuation byte", "\x80", false},
      {"cut two-byte sequence", "caf\xC3", false},
      {"cut three-byte sequence", "\xE2\x82", false},
      {"bad continuation", "a\xC3(b", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"overlong four bytes", "\xF0\x80\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"lead byte F5", "\xF5\x80\x80\x80", false},
      {"byte FF", "\xFF", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.is_valid, IsValidUtf8(c.text));
  }
}

}  // namespace
