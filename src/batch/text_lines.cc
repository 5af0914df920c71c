/*
 * Reads text through a chunk of fixed size and hands it out as whole lines or as chosen
 * tab-separated fields. OpenTextSource comes first: it loads the first chunk to inspect the
 * opening bytes, and the readers go on from the position it leaves. A read failure looks like the
 * end of the file to them, so a caller has to ask HasReadError, and do so before CloseTextSource
 * clears the file.
 */
#include "batch/text_lines.h"

#include <cstdio>

namespace {

constexpr size_t kChunkBytes = size_t{1} << 16;

bool FillChunk(TextSource* source) {
  if (source->position < source->size) return true;
  source->chunk.resize(kChunkBytes);
  source->size = std::fread(source->chunk.data(), 1, kChunkBytes, source->file);
  source->position = 0;
  return source->size > 0;
}

int NextByte(TextSource* source) {
  if (!FillChunk(source)) return -1;
  // Through unsigned char a byte 0xFF becomes 255; as a signed char it would be -1 and pass for
  // the end.
  return static_cast<unsigned char>(source->chunk[source->position++]);
}

}  // namespace

void CloseTextSource(TextSource* source) {
  if (source->is_owned && source->file) std::fclose(source->file);
  source->file = nullptr;
}

bool OpenTextSource(const std::string& path, bool allows_standard_input,
                    TextSource* source, std::string* error) {
  if (allows_standard_input && NamesStandardInput(path)) {
    source->file = stdin;
  } else {
    source->file = std::fopen(path.c_str(), "rb");
    source->is_owned = true;
  }
  if (!source->file) {
    *error = "cannot be opened";
    return false;
  }
  // An empty file is no error here; the first read then reports the end.
  if (!FillChunk(source)) return true;
  const unsigned char* bytes =
      reinterpret_cast<const unsigned char*>(source->chunk.data());
  if (source->size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) ||
                            (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
    *error = "is UTF-16; save it as UTF-8";
    CloseTextSource(source);
    return false;
  }
  if (source->size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB &&
      bytes[2] == 0xBF) {
    source->position = 3;
  }
  return true;
}

bool HasReadError(const TextSource& source) {
  return source.file && std::ferror(source.file);
}

bool ReadWholeLine(TextSource* source, std::string* line) {
  for (;;) {
    ++source->line_number;
    line->clear();
    int c;
    while ((c = NextByte(source)) != -1 && c != '\n') {
      line->push_back(static_cast<char>(c));
    }
    if (!line->empty() && line->back() == '\r') line->pop_back();
    if (!line->empty()) return true;
    // A last line without a line end was already returned above if it held text.
    if (c == -1) return false;
  }
}

// `slots` must not be empty, and each slot of 0 or more must be an index into `fields`; neither is
// checked.
LineRead ReadFields(TextSource* source, const std::vector<int>& slots,
                    std::vector<std::string>* fields, size_t* count) {
  for (;;) {
    ++source->line_number;
    for (std::string& field : *fields) field.clear();
    size_t index = 0;
    size_t bytes = 0;
    // Remembered apart from the fields, since a carriage return in a skipped field is stored
    // nowhere.
    int last = -1;
    int c;
    while ((c = NextByte(source)) != -1 && c != '\n') {
      ++bytes;
      last = c;
      if (c == '\t') {
        // With two slots, "a\tb\tc" stops at the second tab, leaving the rest of the line unread
        // and `count` unset.
        if (++index >= slots.size()) return LineRead::kTooManyFields;
      } else if (c == '\0') {
        return LineRead::kNulByte;
      } else if (slots[index] >= 0) {
        (*fields)[slots[index]].push_back(static_cast<char>(c));
      }
    }
    if (last == '\r') {
      // A line of "\r\n" comes down to 0 bytes and is skipped as empty.
      --bytes;
      if (slots[index] >= 0) (*fields)[slots[index]].pop_back();
    }
    if (bytes > 0) {
      *count = index + 1;
      return LineRead::kLine;
    }
    if (c == -1) return LineRead::kEnd;
  }
}

std::string LineError(int number, const std::string& reason) {
  return "line " + std::to_string(number) + ": " + reason;
}

bool NamesStandardInput(const std::string& path) {
  return path == "-" || path == "/dev/stdin";
}
