#ifndef BATCH_SCENE_TEXT_H_
#define BATCH_SCENE_TEXT_H_

#include <string>

#include "batch/scene_list.h"

// Tells whether the scene's name and every path of it are valid UTF-8, so
// that the JSON report gives each back as it is. Otherwise returns false
// with the reason: 'scene name "NAME" is not valid UTF-8', 'the
// reconstruction path "PATH" is not valid UTF-8' (regions' and the run
// time's as 'the region:NAME path', 'the runtime path'). The text is given as
// it is; the tool escapes every line it prints (EscapeControlCharacters), so
// the stray bytes show as \xHH.
bool IsSceneTextValid(const BatchScene& scene, std::string* reason);

#endif  // BATCH_SCENE_TEXT_H_
