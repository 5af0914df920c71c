/*
 * Switches LC_NUMERIC to the first listed locale that is installed and really uses a decimal
 * comma.
 */
#include "util/locale_util.h"

#include <clocale>

const char kNoCommaLocale[] =
    "no locale with a decimal comma is installed (scripts/install-deps "
    "makes de_DE.UTF-8)";

const char* SetCommaLocale() {
  const char* kCommaLocales[] = {"de_DE.UTF-8", "de_DE.utf8",  "fr_FR.UTF-8",
                                 "fr_FR.utf8",  "nl_NL.UTF-8", "ru_RU.UTF-8"};
  for (const char* name : kCommaLocales) {
    // Loading a locale doesn't prove its decimal point, so that is checked as well.
    if (std::setlocale(LC_NUMERIC, name) &&
        *std::localeconv()->decimal_point == ',') {
      return name;
    }
  }
  return nullptr;
}
