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

// The Unicode NFC form of `name`, by which names are compared: "e" and a
// combining acute accent is the one name "\u00e9" too, so that two rows of a
// table never show one name. A name that is not valid UTF-8 is returned as
// it is.
std::string NfcName(const std::string& name);

// The words that close a refusal of two spellings of one name:
// "one name in Unicode NFC".
constexpr char kOneNameInNfc[] = "one name in Unicode NFC";

#endif  // BATCH_SCENE_TEXT_H_
