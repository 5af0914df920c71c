/*
 * Joins the two purely as text through Boost's path type, without consulting the disk.
 */
#include "io/output_path.h"

#include <boost/filesystem/path.hpp>

std::string JoinOutputPath(const std::string& directory,
                           const std::string& file_name) {
  return (boost::filesystem::path(directory) / file_name).string();
}
