#ifndef IO_TEMPORARY_FILES_H_
#define IO_TEMPORARY_FILES_H_

#include <string>

// The temporary files that WholeFile writes still hold, kept where a signal
// handler can reach them without taking a lock or allocating: a fixed table
// of slots, each a folder (an open descriptor) and a file name in it.

// Enters `name` in the open `folder` as a temporary file, before the file is
// created, so that no moment exists in which it is there but unknown. Safe
// to call from several threads. Returns the slot, or -1 when every slot is
// taken or the name is too long for one.
int EnterTemporaryFile(int folder, const std::string& name);

// Takes the entry of `slot` out again, once the file has been renamed or
// removed and before its folder is closed.
void LeaveTemporaryFile(int slot);

// Removes every temporary file entered and not left. Async-signal-safe: it
// only reads the table and calls unlinkat.
void RemoveTemporaryFiles();

// Lets SIGINT and SIGTERM remove the temporary files and then end the
// process by the same signal, so that a calling shell sees the signal. A
// signal that the process was started with ignored stays ignored.
void RemoveTemporaryFilesOnSignals();

#endif  // IO_TEMPORARY_FILES_H_
