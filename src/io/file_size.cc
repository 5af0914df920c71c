/*
 * Measures what is left of a regular file by subtracting the stream's position from the size fstat
 * reports; a position at or past the end gives 0.
 */
#include "io/file_size.h"

#include <sys/stat.h>

bool RemainingFileBytes(std::FILE* file, uint64_t* remaining) {
  struct stat status;
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
    return false;
  }
  const long position = std::ftell(file);
  if (position < 0) return false;
  *remaining = status.st_size > position
                   ? static_cast<uint64_t>(status.st_size - position)
                   : 0;
  return true;
}
