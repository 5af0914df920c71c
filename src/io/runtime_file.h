#ifndef IO_RUNTIME_FILE_H_
#define IO_RUNTIME_FILE_H_

#include <cstddef>
#include <string>

#include "io/file_reading.h"

// A method's run time on a scene, in seconds, as a small text file beside
// its map.
//
// The file holds one plain decimal number: digits with at most one '.', and
// at least one digit on either side of it ("12", "0.5", "3." and ".25" are
// all read; the last two as C and Python read them, since nothing else can
// be meant). No sign, exponent, hexadecimal form, "inf", "nan", digit
// grouping or second number. Spaces and tabs may stand before and after the
// number, and the file may end in one line break (LF or CR LF) after them;
// nothing else may.

// The longest file read, in bytes; a longer one is refused unread.
constexpr size_t kMaxRuntimeFileBytes = 4096;

// The reasons of a refusal, besides kCannotOpenFile and kNotRegularFile of
// io/file_reading.h.
constexpr char kRuntimeCannotRead[] = "File cannot be read.";
constexpr char kRuntimeTooLong[] = "File is longer than 4096 bytes.";
constexpr char kRuntimeNotPlainNumber[] =
    "Not a plain decimal number of seconds.";
constexpr char kRuntimeTooLarge[] = "Number of seconds is too large.";

// Reads the run time at `path` into `seconds`: the double nearest to the
// number written, whatever the process's locale. On failure returns false,
// sets `error` to one of the reasons above (an empty file is not a plain
// number; a directory, a pipe or a device is not a regular file) and leaves
// `seconds` as it was.
bool ReadRuntimeFile(const std::string& path, double* seconds,
                     std::string* error);

#endif  // IO_RUNTIME_FILE_H_
