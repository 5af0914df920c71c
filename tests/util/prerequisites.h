#ifndef UTIL_PREREQUISITES_H_
#define UTIL_PREREQUISITES_H_

#include <gtest/gtest.h>

// Whether a test that lacks something it needs from the machine (a locale,
// a program) fails rather than skips: under CI=true, where
// scripts/install-deps has installed everything, a skip would hide that
// the test never ran.
bool PrerequisitesAreRequired();

// Ends the running test for want of `what`, a text that says what is
// missing and how to get it: a failure under CI=true, a skip elsewhere.
#define MISSING_PREREQUISITE(what)                            \
  do {                                                        \
    if (PrerequisitesAreRequired()) {                         \
      GTEST_FAIL() << what << " (CI=true: nothing may skip)"; \
    }                                                         \
    GTEST_SKIP() << what;                                     \
  } while (false)

#endif  // UTIL_PREREQUISITES_H_
