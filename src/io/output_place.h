#ifndef IO_OUTPUT_PLACE_H_
#define IO_OUTPUT_PLACE_H_

#include <string>

// What an output path leads to, followed through every symbolic link at its
// name and among its folders.
enum class OutputPlace {
  kOrdinary,      // nothing yet, or what the output may replace
  kSystemFolder,  // a folder of the system's own: see FindOutputPlace
  kNotRegular,    // a file's path that ends at no regular file
};

// What an output is: a file written whole, or a folder of files.
enum class OutputKind { kFile, kFolder };

// Follows `path` through every link and tells where an output of `kind`
// would go. A folder of the system's own is /proc, /sys, /dev (but not a
// file system mounted below /dev on its own, such as the tmpfs /dev/shm) or
// anything below them, or a folder on a pseudo file system (devtmpfs, proc,
// sysfs, devpts, cgroup and their like), told by statfs and the mount
// table. Replacing a name there as root breaks the machine for everybody
// (/dev/stdout is a link that a whole file's rename would replace), so no
// output may go there; a folder that is itself a link, such as
// /proc/self/fd, is judged by where it leads as well. A file's path that
// ends at a folder, a device, a FIFO or a socket is kNotRegular; a folder's
// path may end at anything (making the folder then fails on its own).
OutputPlace FindOutputPlace(const std::string& path, OutputKind kind);

#endif  // IO_OUTPUT_PLACE_H_
