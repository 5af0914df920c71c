#ifndef IO_DIRECTORIES_H_
#define IO_DIRECTORIES_H_

#include <string>

// Creates `directory` together with every missing parent. A directory that
// already exists is accepted as it is. Returns false when the directory
// cannot be made: an empty name, an existing file of that name, a parent
// that cannot be created, no permission. Nothing throws.
bool CreateDirectories(const std::string& directory);

#endif  // IO_DIRECTORIES_H_
