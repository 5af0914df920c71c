#ifndef FUZZ_MAP_READ_CHECK_H_
#define FUZZ_MAP_READ_CHECK_H_

#include <cstdlib>
#include <string>

#include "io/image_types.h"

// What every map reader promises, whatever the bytes: a successful read
// delivers exactly width × height pixels and leaves the error alone; a
// failed one gives a reason. Aborts otherwise, so the fuzzer keeps the
// input.
inline void CheckMapRead(bool is_read, const FloatImage& image,
                         const std::string& error) {
  if (!is_read) {
    if (error.empty()) std::abort();
    return;
  }
  if (image.width < 0 || image.height < 0 || !error.empty() ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
    std::abort();
  }
}

#endif  // FUZZ_MAP_READ_CHECK_H_
