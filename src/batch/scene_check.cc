/*
 * Decides whether the entries of a scene list fit together, and words the reason when they do not.
 * CheckSceneList passes each entry to CheckNextEntry, which compares its inputs with the first
 * entry's, checks its own names and paths, and then records it in a SceneListCheck to find
 * duplicates and conflicting weights or images. That record is shared by all entries of one list,
 * so each list needs a fresh one, and the first failure ends the check. A list with methods is
 * sorted by scene once it has passed. ParseWeight stands apart and turns a weight's text into a
 * number.
 */
#include "batch/scene_check.h"

#include <utf8proc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "batch/utf8_text.h"
#include "io/decimal_text.h"

namespace {

// Compares directly because std::isdigit is undefined for negative char values, which bytes of
// UTF-8 text can be.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits with an optional fraction, at least one digit, and an optional
// exponent of at least one digit.
bool IsPlainDecimal(const std::string& number) {
  // Counts digits on both sides of the point, so "5." and ".5" pass while "." fails. A sign is not
  // skipped, so "-1" and "+1" end with no digits and are refused.
  size_t i = 0;
  size_t digits = 0;
  for (; i < number.size() && IsDigit(number[i]); ++i) ++digits;
  if (i < number.size() && number[i] == '.') {
    for (++i; i < number.size() && IsDigit(number[i]); ++i) ++digits;
  }
  if (digits == 0) return false;
  // An exponent that is begun must be finished: "1e-3" passes, "1e" and "1e+" do not.
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    ++i;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
    size_t exponent_digits = 0;
    for (; i < number.size() && IsDigit(number[i]); ++i) ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  // Leftover characters refuse the text: "2x" and "0x10" both stop at index 1.
  return i == number.size();
}

// The texts of a scene as CheckSceneEntry names them: its name, then each
// path under its name among the inputs.
struct SceneText {
  std::string what;  // 'scene name', 'the reconstruction path'
  // Points into the BatchScene and owns nothing, so the scene must outlive this entry.
  const std::string* text;
};

// The method's name is not among these texts; MethodNameProblem checks it for UTF-8 and NUL bytes
// itself.
std::vector<SceneText> SceneTextsOf(const BatchScene& scene) {
  std::vector<SceneText> texts = {{"scene name", &scene.name}};
  const std::pair<const char*, const std::string*> kPaths[] = {
      {"reconstruction", &scene.reconstruction_path},
      {"ground_truth", &scene.ground_truth_path},
      {"mask", &scene.mask_path},
      {"non_occluded_ground_truth", &scene.non_occluded_ground_truth_path},
  };
  for (const auto& path : kPaths) {
    texts.push_back({std::string("the ") + path.first + " path", path.second});
  }
  for (const SceneRegion& region : scene.regions) {
    texts.push_back({"the region:" + region.name + " path", &region.path});
  }
  texts.push_back({"the runtime path", &scene.runtime_path});
  texts.push_back({"the image path", &scene.image_path});
  return texts;
}

std::string EntryName(const std::string& name, const std::string& method,
                      bool has_methods) {
  return has_methods ? "scene \"" + name + "\" of method \"" + method + "\""
                     : "scene \"" + name + "\"";
}

std::string PlaceText(const std::string& unit, size_t place) {
  return unit + " " + std::to_string(place);
}

std::string RegionNames(const BatchScene& scene) {
  std::string names;
  for (const SceneRegion& region : scene.regions) {
    names += (names.empty() ? "" : ", ") + region.name;
  }
  return names.empty() ? "none" : names;
}

bool HasSameRegions(const BatchScene& a, const BatchScene& b) {
  if (a.regions.size() != b.regions.size()) return false;
  // Compares by position, so the same regions in another order count as different. Paths are left
  // out, since they may differ from scene to scene.
  for (size_t r = 0; r < a.regions.size(); ++r) {
    if (a.regions[r].name != b.regions[r].name) return false;
  }
  return true;
}

// Why `scene` lacks or has an input that `first` has or lacks, or "".
std::string InputDifference(const BatchScene& first,
                            const std::string& first_place,
                            const BatchScene& scene) {
  // Called only once a difference is known, so has_it speaks for `scene` and the first entry is
  // the opposite: "has a mask where scene 0 has none".
  const auto one_of = [&](const char* input, bool has_it) {
    return has_it ? std::string("has a ") + input + " where " + first_place +
                        " has none"
                  : std::string("has no ") + input + " where " + first_place +
                        " has one";
  };
  if (first.method.empty() != scene.method.empty()) {
    return one_of("method", !scene.method.empty());
  }
  // The wording treats a mask and a non-occluded ground truth as alternatives, so this comes
  // before the plain mask test below; that one is reached only when both entries agree here.
  if (HasNonOccludedGroundTruth(first) != HasNonOccludedGroundTruth(scene)) {
    return !HasNonOccludedGroundTruth(scene)
               ? "has a mask where " + first_place +
                     " has a non_occluded_ground_truth"
               : "has a non_occluded_ground_truth where " + first_place +
                     " has a mask";
  }
  if (!HasSameRegions(first, scene)) {
    return "the regions (" + RegionNames(scene) + ") must be those of " +
           first_place + ", in its order (" + RegionNames(first) + ")";
  }
  // The flag is negative, hence the negation when it is passed on as "has a mask".
  if (first.arrays.has_no_mask != scene.arrays.has_no_mask) {
    return one_of("mask", !scene.arrays.has_no_mask);
  }
  if (HasRuntime(first) != HasRuntime(scene)) {
    return one_of("runtime", HasRuntime(scene));
  }
  return "";
}

}  // namespace

std::string SceneNameProblem(const std::string& name) {
  // Leaves only names that work as a single path segment; "." and ".." would point to another
  // folder and a / would add a level.
  if (name.empty() || name == "." || name == ".." ||
      name.find('/') != std::string::npos) {
    return "scene name \"" + name + "\" is empty, \".\", \"..\" or has a /";
  }
  // A scene so named could not be told from the row of the means.
  if (name == kWeightedMeanName || name == kPooledMeanName) {
    return "scene name \"" + name + "\" is the name of the means' row";
  }
  return "";
}

std::string MethodNameProblem(const std::string& name) {
  if (name.empty() || name == "." || name == ".." ||
      name.find('/') != std::string::npos) {
    return "method name \"" + name + "\" is empty, \".\", \"..\" or has a /";
  }
  // Checked here and not in SceneNameProblem, because CheckSceneEntry runs the same two tests on
  // the scene's name through SceneTextsOf.
  if (!IsValidUtf8(name)) {
    return "method name \"" + name + "\" is not valid UTF-8";
  }
  if (name.find('\0') != std::string::npos) {
    return "method name \"" + name + "\" holds a NUL byte";
  }
  return "";
}

bool CheckSceneEntry(const BatchScene& scene, bool has_method,
                     std::string* reason) {
  *reason = SceneNameProblem(scene.name);
  // Runs only while reason is empty, so a problem with the scene's name is not overwritten by one
  // with the method's.
  if (reason->empty() && has_method) *reason = MethodNameProblem(scene.method);
  if (!reason->empty()) return false;
  for (const SceneText& text : SceneTextsOf(scene)) {
    if (!IsValidUtf8(*text.text)) {
      *reason = text.what + " \"" + *text.text + "\" is not valid UTF-8";
      return false;
    }
    if (text.text->find('\0') != std::string::npos) {
      *reason = text.what + " \"" + *text.text + "\" holds a NUL byte";
      return false;
    }
  }
  return true;
}

std::string NfcName(const std::string& name) {
  utf8proc_uint8_t* normalized = nullptr;
  // Composes the name so that two spellings of one text compare equal: "e" followed by a combining
  // acute accent becomes the single character "é". The length is passed explicitly and the
  // null-terminated option is not set, so a NUL inside the name does not cut it short.
  const utf8proc_ssize_t length = utf8proc_map(
      reinterpret_cast<const utf8proc_uint8_t*>(name.data()),
      static_cast<utf8proc_ssize_t>(name.size()), &normalized,
      static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  // A negative length is an error code, for invalid UTF-8 among others. No buffer is handed back
  // then, and the name is used as it is.
  if (length < 0) return name;
  std::string text(reinterpret_cast<const char*>(normalized),
                   static_cast<size_t>(length));
  // utf8proc_map allocates the result with malloc and leaves it to the caller, so it is freed here
  // once copied.
  std::free(normalized);
  return text;
}

std::string EmptyPathReason(const std::string& input) {
  return "the " + input + " path is empty";
}

bool ParseWeight(const std::string& text, double* weight, std::string* reason) {
  // Strips spaces only, not tabs. In "  0.5 " begin is 2 and the last other character is at 4,
  // giving 3 characters; a text of spaces alone becomes empty and is refused below.
  const size_t begin = text.find_first_not_of(' ');
  const std::string number =
      begin == std::string::npos
          ? std::string()
          : text.substr(begin, text.find_last_not_of(' ') - begin + 1);
  // Settles the accepted notation before ReadDecimal runs, so signs, "inf" and "nan" are refused
  // whatever that reader takes.
  if (!IsPlainDecimal(number)) {
    *reason = "is not a plain decimal number such as 2, 0.5 or 1e-3";
    return false;
  }
  double value = 0;
  const DecimalRead read = ReadDecimal(number, &value);
  if (read == DecimalRead::kTooLarge) {
    *reason = "is too large";
    return false;
  }
  if (read == DecimalRead::kTooSmall) {
    *reason = "is too small to be told from 0";
    return false;
  }
  if (read != DecimalRead::kRead || !std::isfinite(value)) {
    *reason = "is not a plain decimal number such as 2, 0.5 or 1e-3";
    return false;
  }
  *weight = value;
  return true;
}

// For a weight that is already a number: 0 is allowed, while NaN, infinities and negative values
// are not.
std::string WeightValueProblem(double weight) {
  return std::isfinite(weight) && weight >= 0
             ? ""
             : "is not a finite number of at least 0";
}

std::string WeightReason(const std::string& text, const std::string& reason) {
  return "weight \"" + text + "\" " + reason;
}

// The entry is recorded before its weight and image are compared, so it stays in `check` after a
// failure there, and adding it again would report a duplicate.
bool AddCheckedEntry(const BatchScene& scene, size_t place,
                     SceneListCheck* check, std::string* reason) {
  // CheckSceneEntry has refused a NUL in either name (a module's name may
  // hold a tab), so a NUL keeps scene and method apart.
  const auto first = check->entries_by_form.insert(
      {NfcName(scene.name) + '\0' + NfcName(scene.method),
       {place, scene.name, scene.method}});
  // insert() leaves an existing element alone, so first.first is the earlier entry, whose place
  // and spelling go into the message.
  if (!first.second) {
    const CheckedEntry& earlier = first.first->second;
    // Keys are compared in NFC, so a clash may come from names with different bytes that look
    // alike; the message then quotes the earlier spelling too.
    const bool is_same_spelling =
        earlier.name == scene.name && earlier.method == scene.method;
    *reason =
        EntryName(scene.name, scene.method, check->has_methods) +
        " appears twice (first on " + PlaceText(check->unit, earlier.place) +
        (is_same_spelling
             ? ")"
             : " as " +
                   EntryName(earlier.name, earlier.method, check->has_methods) +
                   ", " + kOneNameInNfc + ")");
    return false;
  }
  // The scene's first entry sets the weight, and later entries of that scene, one per method, must
  // repeat it exactly. The image below works the same way.
  const auto weight =
      check->weights_by_scene.insert({scene.name, {scene.weight, place}});
  if (!weight.second && weight.first->second.first != scene.weight) {
    *reason = "scene \"" + scene.name + "\" has another weight on " +
              PlaceText(check->unit, weight.first->second.second);
    return false;
  }
  // The report shows a scene's left image once, for all its methods.
  const auto image =
      check->images_by_scene.insert({scene.name, {scene.image_path, place}});
  if (!image.second && image.first->second.first != scene.image_path) {
    *reason = "scene \"" + scene.name + "\" has another image on " +
              PlaceText(check->unit, image.first->second.second);
    return false;
  }
  return true;
}

bool HasInputsOf(const BatchScene& first, const std::string& first_place,
                 const BatchScene& scene, std::string* reason) {
  *reason = InputDifference(first, first_place, scene);
  return reason->empty();
}

void OrderByScene(std::vector<BatchScene>* scenes) {
  std::map<std::string, size_t> scene_order;
  std::map<std::string, size_t> method_order;
  for (const BatchScene& scene : *scenes) {
    // The size is taken before the insertion, so names are numbered 0, 1, 2 by first appearance,
    // and a repeated name keeps its number.
    scene_order.insert({scene.name, scene_order.size()});
    method_order.insert({scene.method, method_order.size()});
  }
  // For example cones/m1, teddy/m1, cones/m2, teddy/m2 becomes cones/m1, cones/m2, teddy/m1,
  // teddy/m2. Methods are numbered over the whole list, so they come in the same order within each
  // scene.
  std::stable_sort(scenes->begin(), scenes->end(),
                   [&](const BatchScene& a, const BatchScene& b) {
                     const size_t sa = scene_order[a.name];
                     const size_t sb = scene_order[b.name];
                     if (sa != sb) return sa < sb;
                     return method_order[a.method] < method_order[b.method];
                   });
}

bool CheckNextEntry(const BatchScene& first, const BatchScene& scene,
                    size_t index, SceneListCheck* check, std::string* error) {
  std::string reason;
  // The order matters: AddCheckedEntry joins the names with a NUL and needs CheckSceneEntry to
  // have refused one inside them. The first failing call stops the chain, so reason holds its
  // text. `first` is always named as place 0, so index has to count from 0.
  if (!HasInputsOf(first, PlaceText(check->unit, 0), scene, &reason) ||
      !CheckSceneEntry(scene, check->has_methods, &reason) ||
      !AddCheckedEntry(scene, index, check, &reason)) {
    *error = PlaceText(check->unit, index) + ": " + reason;
    return false;
  }
  return true;
}

bool CheckSceneList(bool has_methods, std::vector<BatchScene>* scenes,
                    std::string* error) {
  if (scenes->empty()) {
    *error = "the list holds no scene";
    return false;
  }
  SceneListCheck check;
  check.unit = "scene";
  check.has_methods = has_methods;
  for (size_t i = 0; i < scenes->size(); ++i) {
    // The first entry is compared with itself too, which passes its input test and still gets its
    // names and paths checked and recorded.
    if (!CheckNextEntry(scenes->front(), (*scenes)[i], i, &check, error)) {
      return false;
    }
  }
  // Sorting waits until the loop is over, because messages give places in the caller's order and
  // front() must stay the same entry throughout.
  if (check.has_methods) OrderByScene(scenes);
  return true;
}
