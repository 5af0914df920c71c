#ifndef IO_FILE_SIZE_H_
#define IO_FILE_SIZE_H_

#include <cstdint>
#include <cstdio>

// Tells how many bytes a regular file still holds after the current
// position of `file`. Returns false for anything else (a pipe, a terminal),
// whose length is not known in advance.
bool RemainingFileBytes(std::FILE* file, uint64_t* remaining);

#endif  // IO_FILE_SIZE_H_
