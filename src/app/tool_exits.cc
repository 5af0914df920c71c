/*
 * Removes temporary files first, because _exit runs no destructors or exit handlers.
 */
#include "app/tool_exits.h"

#include <unistd.h>

#include <iostream>

#include "io/temporary_files.h"
#include "scene/scene_run.h"

void ExitOutOfMemory() {
  RemoveTemporaryFiles();
  std::cerr << kOutOfMemoryMessage << std::endl;
  _exit(kOutOfMemoryStatus);
}
