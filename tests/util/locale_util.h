#ifndef UTIL_LOCALE_UTIL_H_
#define UTIL_LOCALE_UTIL_H_

// Sets LC_NUMERIC to an installed locale whose decimal point is a comma,
// in which a locale-bound parse would read "0.5" as 0, and returns its
// name; nullptr, with LC_NUMERIC left as it may have been changed, when no
// such locale is installed (scripts/install-deps makes de_DE.UTF-8).
const char* SetCommaLocale();

// What a test that needs such a locale says when there is none.
extern const char kNoCommaLocale[];

#endif  // UTIL_LOCALE_UTIL_H_
