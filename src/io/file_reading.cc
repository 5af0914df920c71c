/*
 * Gives a map reader an open stream for a path and measures how much of a regular file is still
 * unread. ReadMapAtPath opens through OpenMapFile and closes the stream whatever the reader
 * returned, so a reader must leave it open.
 */
#include "io/file_reading.h"

#include <sys/stat.h>

bool RemainingFileBytes(std::FILE* file, uint64_t* remaining) {
  struct stat status;
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
    return false;
  }
  // ftell counts what the stream has handed out, not what it has buffered: 10 bytes read from a
  // 100-byte file leave 90.
  const long position = std::ftell(file);
  if (position < 0) return false;
  *remaining = status.st_size > position
                   ? static_cast<uint64_t>(status.st_size - position)
                   : 0;
  return true;
}

std::string PixelLimitReason(int64_t max_pixels) {
  return "More pixels than the limit of " + std::to_string(max_pixels) + ".";
}

bool OpenMapFile(const std::string& path, InputOpening opening,
                 std::FILE** file, std::string* error) {
  switch (OpenInputFile(path, opening, file)) {
    case InputOpened::kOpened:
      return true;
    case InputOpened::kNotRegularFile:
      *error = kNotRegularFile;
      return false;
    case InputOpened::kCannotOpen:
      // Leaves the switch for the shared kCannotOpenFile reason below.
      break;
  }
  *error = kCannotOpenFile;
  return false;
}

bool ReadMapAtPath(const std::string& path, InputOpening opening,
                   int64_t max_pixels, MapStreamReader read_stream,
                   FloatImage* image, std::string* error) {
  std::FILE* file = nullptr;
  if (!OpenMapFile(path, opening, &file, error)) return false;
  const bool is_read = read_stream(file, max_pixels, image, error);
  std::fclose(file);
  return is_read;
}
