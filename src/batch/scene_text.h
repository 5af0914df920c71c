#ifndef BATCH_SCENE_TEXT_H_
#define BATCH_SCENE_TEXT_H_

#include <string>

#include "batch/scene_list.h"

// Tells whether the scene's name and every path of it are valid UTF-8, so
// that the JSON report gives each back as it is. Otherwise returns false
// with the reason, the text escaped as EscapeInvalidUtf8 does: 'scene name
// "a\xFF" is not valid UTF-8', 'the reconstruction path "..." is not valid
// UTF-8'.
bool IsSceneTextValid(const BatchScene& scene, std::string* reason);

#endif  // BATCH_SCENE_TEXT_H_
