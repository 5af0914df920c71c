#include "io/png_messages.h"

namespace {

thread_local std::string* held_text = nullptr;
thread_local size_t held_at_header = std::string::npos;

// The text of libpng's default handlers (built without error numbers):
// the prefix, the message ("undefined" for none) and a line end.
void Hold(png_structp png, const char* prefix, png_const_charp message) {
  std::string* text = static_cast<std::string*>(png_get_error_ptr(png));
  text->append(prefix);
  text->append(message ? message : "undefined");
  text->append("\n");
}

// Returns to the reader's or writer's setjmp, as the default handler does
// after printing; nothing with a destructor lives in this frame.
void HoldError(png_structp png, png_const_charp message) {
  Hold(png, "libpng error: ", message);
  png_longjmp(png, 1);
}

void HoldWarning(png_structp png, png_const_charp message) {
  Hold(png, "libpng warning: ", message);
}

}  // namespace

void HoldPngMessagesOnThisThread(std::string* text) {
  held_text = text;
  held_at_header = std::string::npos;
}

void MarkPngMessagesAtHeader() {
  if (held_text) held_at_header = held_text->size();
}

size_t HeldPngMessagesBeforeHeader() {
  if (!held_text) return 0;
  return held_at_header == std::string::npos ? held_text->size()
                                             : held_at_header;
}

void ApplyPngMessageHold(png_structp png) {
  if (held_text) png_set_error_fn(png, held_text, HoldError, HoldWarning);
}
