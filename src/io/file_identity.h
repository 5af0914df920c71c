#ifndef IO_FILE_IDENTITY_H_
#define IO_FILE_IDENTITY_H_

#include <cstdint>
#include <string>

// Which file or folder a path leads to, by the device and inode number that
// the system gives it, so that two spellings of one file compare equal.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
};

bool operator==(const FileIdentity& a, const FileIdentity& b);
bool operator<(const FileIdentity& a, const FileIdentity& b);

// Where the last name of a path is, or will be once its folders are made:
// the deepest folder of the path that exists, and the rest of the path
// below it ("scene/image.png" when only the folder above "scene" exists,
// "image.png" when "scene" does). Links among the folders are followed, as
// opening the path would; "." and ".." in the part that does not exist yet
// are taken as the folders made later will be.
struct PathPlace {
  FileIdentity folder;
  std::string rest;
};

bool operator==(const PathPlace& a, const PathPlace& b);
bool operator<(const PathPlace& a, const PathPlace& b);

// Finds the place of `path`. Returns false when not even its first folder
// can be found (an empty path, a folder that cannot be searched).
bool FindPathPlace(const std::string& path, PathPlace* place);

// What is known of a path to be read or written: its place, and the file
// there. For a path to be read, that is the file it leads to, links
// followed. For a path to be written, it is the file that stands at the
// name itself, not a link: writing whole renames over the name, which
// replaces a link rather than its target.
struct PathIdentity {
  bool has_place = false;
  PathPlace place;
  bool has_file = false;
  FileIdentity file;
};

PathIdentity IdentifyInput(const std::string& path);
PathIdentity IdentifyOutput(const std::string& path);

// The regular file open as `descriptor` (standard input or output, say),
// which has no place; nothing is known when it is no regular file.
PathIdentity IdentifyOpenFile(int descriptor);

// Tells whether writing `output` would change what `input` reads: both
// name the same place, or the file at the output's name is the input's
// file (the same file, or another name for it).
bool WouldReplace(const PathIdentity& output, const PathIdentity& input);

// Tells whether the name `path` itself is a symbolic link (its last name
// is not followed); false when nothing stands there.
bool IsLink(const std::string& path);

#endif  // IO_FILE_IDENTITY_H_
