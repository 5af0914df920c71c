#ifndef BATCH_ESCAPED_TEXT_H_
#define BATCH_ESCAPED_TEXT_H_

#include <string>

// Text from outside (scene names, paths, fields of a file) made safe to
// show on a terminal or in a tab-separated table: every control character
// (the bytes below 0x20 and 0x7F, and U+0080 to U+009F), every byte that is
// not part of valid UTF-8 and the backslash itself are written as \xHH,
// lower-case hex, so that "\x1b" on the screen can only come from an escape
// byte. The characters that show nothing but reorder or hide text, U+200B to
// U+200F, U+202A to U+202E, U+2066 to U+2069 and U+FEFF, are written as
// \uHHHH, upper-case hex ("\u202E"). Everything else stays as it is.
std::string EscapeControlCharacters(const std::string& text);

#endif  // BATCH_ESCAPED_TEXT_H_
