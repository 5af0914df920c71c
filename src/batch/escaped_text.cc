#include "batch/escaped_text.h"

#include <cstdint>

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at `text[i]` that is no C1
// control, or 0. The ranges of the second byte rule out overlong forms,
// surrogates and code points above U+10FFFF.
size_t PrintableSequenceLength(const std::string& text, size_t i) {
  const unsigned char first = static_cast<unsigned char>(text[i]);
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    // U+0080 to U+009F are the C1 controls: CSI among them.
    if (first == 0xC2) low = 0xA0;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
  }
  if (length == 0 || i + length > text.size()) return 0;
  const unsigned char second = static_cast<unsigned char>(text[i + 1]);
  if (second < low || second > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if (!IsContinuation(static_cast<unsigned char>(text[i + k]))) return 0;
  }
  return length;
}

void AppendHex(unsigned char byte, std::string* out) {
  constexpr char kHex[] = "0123456789abcdef";
  *out += "\\x";
  *out += kHex[byte >> 4];
  *out += kHex[byte & 15];
}

// The code point of the valid three-byte sequence at `text[i]`.
uint32_t ThreeByteCodePoint(const std::string& text, size_t i) {
  return (uint32_t{static_cast<unsigned char>(text[i])} & 0x0F) << 12 |
         (uint32_t{static_cast<unsigned char>(text[i + 1])} & 0x3F) << 6 |
         (uint32_t{static_cast<unsigned char>(text[i + 2])} & 0x3F);
}

// Characters that print as nothing yet change what the terminal shows:
// the bidirectional embeddings, overrides and isolates reorder the rest of
// a line (a row of a table among them), and the zero-width ones and the
// marks make two names look alike.
bool IsInvisibleFormat(uint32_t code_point) {
  return (code_point >= 0x200B && code_point <= 0x200F) ||
         (code_point >= 0x202A && code_point <= 0x202E) ||
         (code_point >= 0x2066 && code_point <= 0x2069) || code_point == 0xFEFF;
}

void AppendCodePoint(uint32_t code_point, std::string* out) {
  constexpr char kHex[] = "0123456789ABCDEF";
  *out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) {
    *out += kHex[(code_point >> shift) & 15];
  }
}

}  // namespace

std::string EscapeControlCharacters(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      escaped += text[i++];
      continue;
    }
    const size_t length = byte >= 0x80 ? PrintableSequenceLength(text, i) : 0;
    if (length == 3 && IsInvisibleFormat(ThreeByteCodePoint(text, i))) {
      AppendCodePoint(ThreeByteCodePoint(text, i), &escaped);
      i += length;
    } else if (length > 0) {
      escaped.append(text, i, length);
      i += length;
    } else {
      AppendHex(byte, &escaped);
      ++i;
    }
  }
  return escaped;
}
