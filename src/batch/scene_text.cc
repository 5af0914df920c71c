/*
 * Finds the first text of a scene that is not valid UTF-8 and words the reason, and brings names
 * to one composed form so that equal names can be compared byte for byte.
 */
#include "batch/scene_text.h"

#include <utf8proc.h>

#include <cstdlib>

#include "batch/utf8_text.h"

namespace {

std::string NotUtf8Reason(const std::string& input, const std::string& path) {
  return "the " + input + " path \"" + path + "\" is not valid UTF-8";
}

}  // namespace

bool IsSceneTextValid(const BatchScene& scene, std::string* reason) {
  if (!IsValidUtf8(scene.name)) {
    *reason = "scene name \"" + scene.name + "\" is not valid UTF-8";
    return false;
  }
  // The order here decides which bad path is reported when several are. An empty path passes, as
  // it holds no byte to refuse.
  const std::pair<const char*, const std::string*> kPaths[] = {
      {"reconstruction", &scene.reconstruction_path},
      {"ground_truth", &scene.ground_truth_path},
      {"mask", &scene.mask_path},
      {"non_occluded_ground_truth", &scene.non_occluded_ground_truth_path},
  };
  for (const auto& path : kPaths) {
    if (IsValidUtf8(*path.second)) continue;
    *reason = NotUtf8Reason(path.first, *path.second);
    return false;
  }
  for (const SceneRegion& region : scene.regions) {
    if (IsValidUtf8(region.path)) continue;
    *reason = NotUtf8Reason("region:" + region.name, region.path);
    return false;
  }
  if (!IsValidUtf8(scene.runtime_path)) {
    *reason = NotUtf8Reason("runtime", scene.runtime_path);
    return false;
  }
  return true;
}

std::string NfcName(const std::string& name) {
  utf8proc_uint8_t* normalized = nullptr;
  // Without UTF8PROC_NULLTERM the given length counts, so a NUL inside the name does not end it.
  const utf8proc_ssize_t length = utf8proc_map(
      reinterpret_cast<const utf8proc_uint8_t*>(name.data()),
      static_cast<utf8proc_ssize_t>(name.size()), &normalized,
      static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  // A negative length is an error code, and there is then no buffer to free.
  if (length < 0) return name;
  std::string text(reinterpret_cast<const char*>(normalized),
                   static_cast<size_t>(length));
  // utf8proc allocates with malloc, hence free, and only once the text is copied.
  std::free(normalized);
  return text;
}
