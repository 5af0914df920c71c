#ifndef BATCH_SCENE_CHECK_H_
#define BATCH_SCENE_CHECK_H_

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "batch/scene_list.h"

// The rules of a scene list, whichever way it came: a manifest's lines, a
// benchmark folder's scenes or the Python module's list. Each is checked
// here once, before any scene is evaluated, and refused with a reason that
// names no place; the caller puts the place in front ("line 3: " of a
// manifest, "scene 3: " of the module's list).

// Why a name cannot be a scene's, or "" when it can. Scene names become
// folder names under the visualization directory, so they must not be
// empty, "." or "..", nor hold a "/", and the tables' last row has a name
// of its own (kWeightedMeanName).
std::string SceneNameProblem(const std::string& name);

// Why a name cannot be a method's, or "" when it can: it names a folder of
// images, so it must not be empty, "." or "..", nor hold a "/", and it must
// be valid UTF-8.
std::string MethodNameProblem(const std::string& name);

// Whether the names and texts of one entry can be taken: its scene name
// (SceneNameProblem), its method's when `has_method` (MethodNameProblem),
// and every name and path valid UTF-8, so that the JSON gives each back as
// it is, and free of NUL bytes, which would end a path early (a manifest
// line cannot hold one; a Python string can). Otherwise false with the
// reason: 'scene name "NAME" is not valid UTF-8', 'the reconstruction path
// "PATH" holds a NUL byte' (a region's and the run time's as 'the
// region:NAME path', 'the runtime path'). The text is given as it is; the
// callers escape every line they show (EscapeControlCharacters).
bool CheckSceneEntry(const BatchScene& scene, bool has_method,
                     std::string* reason);

// The reason for a region's or the run time's path that is empty, which
// would be taken for no file: 'the region:NAME path is empty', 'the
// runtime path is empty'. `input` is the path's name among NamedInputsOf.
std::string EmptyPathReason(const std::string& input);

// Reads a weight: a plain decimal number (digits with an optional fraction
// and an optional exponent, such as 2, 0.25, 1e3 or 5E-2) with spaces on
// either side allowed. Refuses anything else (signs, hexadecimal, "inf",
// "nan"), a number too large for a double and one so small that it would
// be read as 0, with a reason for WeightReason.
bool ParseWeight(const std::string& text, double* weight, std::string* reason);

// Why a weight given as a number cannot be one, or "" when it can: it must
// be finite and at least 0, as every weight ParseWeight reads is.
std::string WeightValueProblem(double weight);

// The reason for a weight that is refused, 'weight "TEXT" REASON' for a
// text, with the reason of ParseWeight or WeightValueProblem.
std::string WeightReason(const std::string& text, const std::string& reason);

// The Unicode NFC form of `name`, by which names are compared: "e" and a
// combining acute accent is the one name "\u00e9" too, so that two rows of a
// table never show one name. A name that is not valid UTF-8 is returned as
// it is.
std::string NfcName(const std::string& name);

// The words that close a refusal of two spellings of one name:
// "one name in Unicode NFC".
constexpr char kOneNameInNfc[] = "one name in Unicode NFC";

// An entry's place in a list and its spelling there.
struct CheckedEntry {
  size_t place;
  std::string name;
  std::string method;
};

// What a list's entries so far were, so that the next one can be held
// against them: each scene (with methods, each scene and method) once, and
// the entries of one scene (its methods) of one weight, the scene's.
// `unit` names the places in the reasons: "line" for a manifest, "scene"
// for the module's list.
struct SceneListCheck {
  std::string unit;
  bool has_methods = false;
  std::map<std::string, CheckedEntry> entries_by_form;  // by NFC names
  std::map<std::string, std::pair<double, size_t>> weights_by_scene;
  std::map<std::string, std::pair<std::string, size_t>> images_by_scene;
};

// Adds the entry at `place` (a line number, an index), which
// CheckSceneEntry has taken, to `check`; false
// with the reason when it came before, in any spelling of the same NFC
// form ('scene "a" appears twice (first on line 2)', with methods 'scene
// "a" of method "m" appears twice ...', another spelling '... (first on
// line 2 as scene "b", one name in Unicode NFC)') or
// when its weight or left image differs from its scene's ('scene "a" has
// another weight on line 2', '... another image on line 2').
bool AddCheckedEntry(const BatchScene& scene, size_t place,
                     SceneListCheck* check, std::string* reason);

// Whether `scene` has the inputs of `first`, as every line of a manifest
// has its columns: a method or none, a mask or a non-occluded ground truth,
// the regions of the same names in the same order, a run time or none.
// Otherwise false with the reason, which names `first_place`.
bool HasInputsOf(const BatchScene& first, const std::string& first_place,
                 const BatchScene& scene, std::string* reason);

// Puts the entries of each scene next to each other, scenes in the order
// they first appear and methods likewise; one entry per scene stays as it
// was.
void OrderByScene(std::vector<BatchScene>* scenes);

// One entry of such a list, the one at `index` (its place "scene N"): its
// names and texts (CheckSceneEntry), its inputs those of `first`
// (HasInputsOf), and not twice nor of another weight than its scene's
// (AddCheckedEntry, which adds it to `check`). Otherwise false with 'scene
// N: REASON' in `error`. The Python module's Benchmark checks each entry as
// it comes.
bool CheckNextEntry(const BatchScene& first, const BatchScene& scene,
                    size_t index, SceneListCheck* check, std::string* error);

// The whole check of a list given entry by entry (the Python module's),
// whose entries have methods when `has_methods` is set (as a manifest with
// a method column): at least one entry, each entry's names and texts
// (CheckSceneEntry), its
// inputs those of the first (HasInputsOf), no entry twice and one weight
// per scene (AddCheckedEntry). The places are "scene N", N the index from
// 0. On success the entries are ordered by scene (OrderByScene); otherwise
// false with 'scene N: REASON' in `error`.
bool CheckSceneList(bool has_methods, std::vector<BatchScene>* scenes,
                    std::string* error);

#endif  // BATCH_SCENE_CHECK_H_
