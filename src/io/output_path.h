#ifndef IO_OUTPUT_PATH_H_
#define IO_OUTPUT_PATH_H_

#include <string>

// Joins `directory` and `file_name` with the platform's separator, which is
// left out when `directory` is empty or already ends with one:
// "out" or "out/" and "a.png" give "out/a.png"; "" and "a.png" give "a.png".
std::string JoinOutputPath(const std::string& directory,
                           const std::string& file_name);

#endif  // IO_OUTPUT_PATH_H_
