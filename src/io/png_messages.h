#ifndef IO_PNG_MESSAGES_H_
#define IO_PNG_MESSAGES_H_

#include <png.h>

#include <string>

// libpng prints its errors and warnings on standard error itself, as
// "libpng error: MESSAGE" or "libpng warning: MESSAGE" and a line end. A
// run that reads or writes several files at once on threads holds those
// lines, so that it can print exactly what one thread would have printed, in
// one thread's order, or nothing.

// From now on, the PNG reads and writes of the calling thread append the
// lines libpng would print to `text` instead (null: libpng prints them again).
void HoldPngMessagesOnThisThread(std::string* text);

// Called by a PNG reader where it has read the header and its size decides
// whether it reads on: the lines held until here are all that a read which
// stops at the header prints.
void MarkPngMessagesAtHeader();

// The length of the text held on this thread when the last read marked its
// header, or all of it when no read got that far since the hold began.
size_t HeldPngMessagesBeforeHeader();

// Called by the PNG readers and writers on a new libpng structure: gives it
// handlers that hold its lines when the calling thread holds them, and
// leaves libpng's default handlers otherwise.
void ApplyPngMessageHold(png_structp png);

#endif  // IO_PNG_MESSAGES_H_
