#ifndef IO_OUTPUT_LOCK_H_
#define IO_OUTPUT_LOCK_H_

#include <string>

// How taking the lock of an output went.
enum class OutputLock {
  kTaken,     // held until the process ends
  kBusy,      // another process holds it
  kNoFolder,  // the output's folder does not exist: nothing to lock
  kFailed,    // the lock file cannot be opened or locked
};

// Takes the lock of the output `path` (a file or a folder): an flock on
// the empty file ".NAME.lock" beside it, created when missing and left in
// place afterwards (removing it would let a later run lock a file that
// another one has just made anew). The lock file is opened without
// following a link and refused when it is no regular file. The descriptor
// stays open, and the lock held, until the process ends.
OutputLock LockOutput(const std::string& path);

// The name of the lock file of `path`, beside it.
std::string OutputLockPath(const std::string& path);

#endif  // IO_OUTPUT_LOCK_H_
