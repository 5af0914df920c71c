/*
 * Makes directories with Boost, judging by the error code because existing ones also return false.
 */
#include "io/directories.h"

#include <boost/filesystem/operations.hpp>

bool CreateDirectories(const std::string& directory) {
  boost::system::error_code error;
  boost::filesystem::create_directories(boost::filesystem::path(directory),
                                        error);
  return !error;
}
