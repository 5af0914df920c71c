#ifndef PYTHON_SCENE_DICTS_H_
#define PYTHON_SCENE_DICTS_H_

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "batch/manifest.h"
#include "batch/scene_list.h"

// The scenes of evaluate_benchmark's list: an iterable of mappings whose
// keys are a manifest's columns (kManifestColumnNames), with the regions'
// masks as one mapping "regions" ({name: path}) in place of the
// region:NAME columns. Paths are str, bytes or os.PathLike, names str, a
// weight a number or a decimal text as a manifest writes it. In place of a
// path, a map or mask may be an array (see SceneArrays; converted as
// evaluate() converts its arguments, and held in `keep`), the mask None
// (every pixel with a ground truth non-occluded), and the run time a number
// of seconds. The list is
// then checked as the batch tool checks a manifest (CheckSceneList) and
// ordered by scene. Every refusal is a ValueError of one line, "scene N:
// REASON" (N the index from 0), shown as the tool shows text from outside
// (EscapeControlCharacters), raised before any scene is evaluated.
std::vector<BatchScene> ToSceneList(pybind11::handle list,
                                    pybind11::list* keep);

// One mapping of such a list, at `index`, converted but not yet checked
// against the others; `has_method` receives whether it has a "method".
BatchScene ToSceneEntry(pybind11::handle mapping, size_t index,
                        bool* has_method, pybind11::list* keep);

// Raises ValueError with `text` as the tool would print it.
[[noreturn]] void ThrowEscapedValueError(const std::string& text);

#endif  // PYTHON_SCENE_DICTS_H_
