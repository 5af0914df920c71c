/*
 * Reads the CI environment variable, where only the exact text "true" counts.
 */
#include "util/prerequisites.h"

#include <cstdlib>
#include <cstring>

bool PrerequisitesAreRequired() {
  const char* ci = std::getenv("CI");
  return ci && std::strcmp(ci, "true") == 0;
}
