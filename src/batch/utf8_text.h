#ifndef BATCH_UTF8_TEXT_H_
#define BATCH_UTF8_TEXT_H_

#include <string>

// Tells whether `text` is valid UTF-8: no stray continuation byte, no cut
// sequence, no overlong form, no surrogate, nothing above U+10FFFF.
bool IsValidUtf8(const std::string& text);

#endif  // BATCH_UTF8_TEXT_H_
