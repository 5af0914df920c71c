#include "batch/escaped_text.h"

#include <gtest/gtest.h>

namespace {

// The backslash is escaped so that output stays unambiguous: an escape byte gives \x1b, but the
// four typed characters \x1b give \x5cx1b.
TEST(EscapeControlCharactersTest, EscapesWhatATerminalWouldObey) {
  const struct {
    const char* name;
    // A std::string can hold the NUL case. Literals are split where a hex escape would otherwise
    // take in the digits after it, as \x9b before 31m.
    std::string text;
    std::string shown;
  } kCases[] = {
      {"plain", "scene 1-a_b.c", "scene 1-a_b.c"},
      {"a tab and line ends", "a\tb\nc\rd", "a\\x09b\\x0ac\\x0dd"},
      {"a title escape", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
      {"a NUL and DEL", std::string("a\0\x7f", 3), "a\\x00\\x7f"},
      {"a backslash", "a\\x1b", "a\\x5cx1b"},
      {"UTF-8 text", "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80",
       "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80"},
      {"the first character after the C1 controls", "\xc2\xa0", "\xc2\xa0"},
      {"a C1 control in UTF-8",
       "\xc2\x9b"
       "31m",
       "\\xc2\\x9b31m"},
      {"a lone C1 byte",
       "\x9b"
       "31m",
       "\\x9b31m"},
      {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
      {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"a cut sequence", "a\xe6\x97", "a\\xe6\\x97"},
      {"a stray byte",
       "a\xff"
       "b",
       "a\\xffb"},
      {"a stray continuation after a whole sequence", "caf\xc3\xa9\x80",
       "caf\xc3\xa9\\x80"},
      {"a right-to-left override",
       "ab\xe2\x80\xae"
       "cd",
       "ab\\u202Ecd"},
      {"the first and last embeddings", "\xe2\x80\xaa\xe2\x80\xac",
       "\\u202A\\u202C"},
      {"the isolates", "\xe2\x81\xa6x\xe2\x81\xa9", "\\u2066x\\u2069"},
      {"zero-width space and marks", "a\xe2\x80\x8b\xe2\x80\x8f",
       "a\\u200B\\u200F"},
      {"a byte-order mark within", "a\xef\xbb\xbf", "a\\uFEFF"},
      {"neighbours stay", "\xe2\x80\x8a\xe2\x80\x90\xe2\x80\xaf",
       "\xe2\x80\x8a\xe2\x80\x90\xe2\x80\xaf"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.shown, EscapeControlCharacters(c.text));
  }
}

}  // namespace
