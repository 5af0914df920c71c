#ifndef BATCH_TEXT_LINES_H_
#define BATCH_TEXT_LINES_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// The reading of the tool's tab-separated text files (a manifest, a weights
// file) a line at a time.

// A text file read a chunk at a time, so that only the line at hand and
// what is kept of it cost memory, however long the file or its lines.
struct TextSource {
  std::FILE* file = nullptr;
  bool is_owned = false;  // opened here, so closed here
  std::vector<char> chunk;
  size_t position = 0;
  size_t size = 0;
  int line_number = 0;
};

// Tells whether a path names standard input: "-", or "/dev/stdin", whose
// folder /dev says nothing about where the scenes are.
bool NamesStandardInput(const std::string& path);

// Opens `path` (standard input when that is allowed and named), skips a
// UTF-8 byte-order mark and refuses a UTF-16 one; false with the reason
// ("cannot be opened", "is UTF-16; save it as UTF-8") in `error`.
bool OpenTextSource(const std::string& path, bool allows_standard_input,
                    TextSource* source, std::string* error);

// Closes the file when it was opened by OpenTextSource.
void CloseTextSource(TextSource* source);

// Whether reading the file failed (rather than ended).
bool HasReadError(const TextSource& source);

// Reads the next line that is not empty, whole, without its line end and a
// carriage return before it. Returns false at the end of the file.
bool ReadWholeLine(TextSource* source, std::string* line);

enum class LineRead { kLine, kEnd, kTooManyFields, kNulByte };

// Reads the next line that is not empty, split at tabs. Field i goes into
// (*fields)[slots[i]], or is skipped when slots[i] is -1, so a field that
// is not wanted costs no memory. Stops with kTooManyFields at the first
// field beyond slots.size(). `count` receives the number of fields.
LineRead ReadFields(TextSource* source, const std::vector<int>& slots,
                    std::vector<std::string>* fields, size_t* count);

// "line NUMBER: REASON".
std::string LineError(int number, const std::string& reason);

#endif  // BATCH_TEXT_LINES_H_
