#include "python/scene_dicts.h"

#include <cmath>
#include <set>

#include "batch/escaped_text.h"
#include "batch/manifest.h"
#include "batch/region_names.h"
#include "batch/scene_check.h"
#include "python/arrays.h"

namespace py = pybind11;

namespace {

// The key of the regions' masks, which a manifest gives as region:NAME
// columns.
constexpr char kRegionsKey[] = "regions";

[[noreturn]] void Refuse(size_t index, const std::string& reason) {
  ThrowEscapedValueError("scene " + std::to_string(index) + ": " + reason);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Repr(py::handle object) {
  return py::repr(object).cast<std::string>();
}

// A str as its UTF-8 bytes; a lone surrogate (a name decoded from bytes
// that are not UTF-8) keeps its byte, for the check to refuse.
std::string TextOf(py::handle text) {
  return py::bytes(text.attr("encode")("utf-8", "surrogateescape"))
      .cast<std::string>();
}

std::string KnownKeys() {
  std::string keys;
  for (const char* column : kManifestColumnNames) {
    keys += std::string(column) + ", ";
  }
  keys.resize(keys.size() - 2);
  return keys + " and " + kRegionsKey;
}

bool IsKnownKey(const std::string& key) {
  for (const char* column : kManifestColumnNames) {
    if (key == column) return true;
  }
  return key == kRegionsKey;
}

bool IsPath(py::handle value) {
  return py::isinstance<py::str>(value) || py::isinstance<py::bytes>(value) ||
         py::hasattr(value, "__fspath__");
}

// numpy arrays, and what numpy or DLPack reads as one (a torch tensor).
bool IsArray(py::handle value) {
  return py::isinstance<py::array>(value) || py::hasattr(value, "__array__") ||
         py::hasattr(value, "__dlpack__");
}

std::string PathBytes(py::handle value) {
  return py::bytes(py::module_::import("os").attr("fsencode")(value))
      .cast<std::string>();
}

// A path as the file system takes it; ValueError for anything that is not
// one, named as the JSON's inputs name it.
std::string PathOf(py::handle value, const std::string& input, size_t index) {
  if (!IsPath(value)) {
    Refuse(index, "the " + input +
                      " path must be a str, bytes or os.PathLike, not " +
                      TypeName(value));
  }
  return PathBytes(value);
}

[[noreturn]] void RefuseInput(size_t index, const std::string& input,
                              py::handle value) {
  Refuse(index, "the " + input +
                    " must be a path (str, bytes or os.PathLike) or an "
                    "array, not " +
                    TypeName(value));
}

// A map input: its path, or else the view of its array, which `keep`
// holds while the scenes run.
std::string MapInputOf(py::handle value, const std::string& input, size_t index,
                       FloatImageView* view, py::list* keep) {
  if (IsPath(value)) return PathBytes(value);
  if (!IsArray(value)) RefuseInput(index, input, value);
  const std::string name = "scene " + std::to_string(index) + ": " + input;
  const MapArgument map = ToMap(value, name.c_str());
  keep->append(map.array);
  *view = map.view;
  return "";
}

// A mask input (the mask, a region's): its path or its array's view.
std::string MaskInputOf(py::handle value, const std::string& input,
                        size_t index, GrayImageView* view, py::list* keep) {
  if (IsPath(value)) return PathBytes(value);
  if (!IsArray(value)) RefuseInput(index, input, value);
  const std::string name = "scene " + std::to_string(index) + ": " + input;
  py::ssize_t height = 0;
  py::ssize_t width = 0;
  const MaskArgument mask =
      ToMaskOfAnyShape(value, name.c_str(), &height, &width);
  keep->append(mask.array);
  *view = {static_cast<int32_t>(width), static_cast<int32_t>(height),
           mask.pixels};
  return "";
}

// A run time in seconds, as a runtime file holds one: finite and at least
// 0; True and False are no times.
double RuntimeOf(py::handle value, size_t index) {
  const py::object real = py::module_::import("numbers").attr("Real");
  const double seconds =
      PyBool_Check(value.ptr()) || !py::isinstance(value, real)
          ? -1
          : PyFloat_AsDouble(value.ptr());
  if (seconds == -1.0 && PyErr_Occurred()) PyErr_Clear();
  if (!std::isfinite(seconds) || seconds < 0) {
    Refuse(index, "runtime " + Repr(value) +
                      " is neither a path nor a time in seconds (a finite "
                      "number of at least 0)");
  }
  return seconds;
}

std::string NameOf(py::handle value, const char* key, size_t index) {
  if (!py::isinstance<py::str>(value)) {
    Refuse(index, std::string("the ") + key + " name must be a str, not " +
                      TypeName(value));
  }
  return TextOf(value);
}

// A weight as a manifest writes it (a decimal text), or a number: True and
// False are not weights, however Python counts them.
double WeightOf(py::handle value, size_t index) {
  std::string reason;
  if (py::isinstance<py::str>(value)) {
    const std::string text = TextOf(value);
    double weight = 1;
    if (!ParseWeight(text, &weight, &reason)) {
      Refuse(index, WeightReason(text, reason));
    }
    return weight;
  }
  const py::object real = py::module_::import("numbers").attr("Real");
  if (PyBool_Check(value.ptr()) || !py::isinstance(value, real)) {
    Refuse(index, "weight " + Repr(value) +
                      " is not a number or a decimal text such as \"0.5\"");
  }
  const double weight = PyFloat_AsDouble(value.ptr());
  if (weight == -1.0 && PyErr_Occurred()) {
    if (!PyErr_ExceptionMatches(PyExc_OverflowError)) {
      throw py::error_already_set();
    }
    PyErr_Clear();
    Refuse(index, "weight " + Repr(value) + " is too large");
  }
  reason = WeightValueProblem(weight);
  if (!reason.empty()) Refuse(index, "weight " + Repr(value) + " " + reason);
  // -0 weighs as 0.
  return weight + 0.0;
}

// The regions' masks, {name: path or array}, in the mapping's order.
void AddRegions(py::handle regions, size_t index, BatchScene* scene,
                py::list* keep) {
  const py::object mapping =
      py::module_::import("collections.abc").attr("Mapping");
  if (!py::isinstance(regions, mapping)) {
    Refuse(index, "\"regions\" must be a dict of region names to paths, not " +
                      TypeName(regions));
  }
  for (const py::handle item : regions.attr("items")()) {
    const py::tuple pair = item.cast<py::tuple>();
    if (!py::isinstance<py::str>(pair[0])) {
      Refuse(index, "\"regions\" takes str names, not " + Repr(pair[0]));
    }
    const std::string name = TextOf(pair[0]);
    const std::string problem = RegionNameProblem(name);
    if (!problem.empty()) Refuse(index, problem);
    const std::string input = "region:" + name;
    GrayImageView array;
    const std::string path = MaskInputOf(pair[1], input, index, &array, keep);
    if (!array.pixels && path.empty()) Refuse(index, EmptyPathReason(input));
    scene->regions.push_back({name, path});
    scene->arrays.regions.push_back(array);
  }
}

// Names the inputs given as arrays, or as no mask, among the scene's
// inputs (see BatchScene::array_inputs).
void NameArrayInputs(BatchScene* scene) {
  const SceneArrays& arrays = scene->arrays;
  std::vector<std::string>& names = scene->array_inputs;
  if (arrays.reconstruction.pixels) names.push_back("reconstruction");
  if (arrays.ground_truth.pixels) names.push_back("ground_truth");
  if (arrays.mask.pixels || arrays.has_no_mask) names.push_back("mask");
  if (arrays.non_occluded_ground_truth.pixels) {
    names.push_back("non_occluded_ground_truth");
  }
  for (size_t r = 0; r < arrays.regions.size(); ++r) {
    if (arrays.regions[r].pixels) {
      names.push_back(kRegionInputPrefix + scene->regions[r].name);
    }
  }
}

// The entry of one mapping, with its keys checked: every key known, the
// scene, reconstruction and ground truth given, and one of the mask and
// the non-occluded ground truth.
BatchScene SceneOf(py::handle item, size_t index, bool* has_method,
                   py::list* keep) {
  const py::object mapping =
      py::module_::import("collections.abc").attr("Mapping");
  if (!py::isinstance(item, mapping)) {
    Refuse(index, "a scene is a dict with the keys " + KnownKeys() + ", not " +
                      TypeName(item));
  }
  std::set<std::string> keys;
  for (const py::handle key : item.attr("keys")()) {
    const std::string text =
        py::isinstance<py::str>(key) ? TextOf(key) : std::string();
    if (!IsKnownKey(text)) {
      Refuse(index, "unknown key " + (text.empty() ? Repr(key) : Quoted(text)) +
                        "; a scene takes the keys " + KnownKeys());
    }
    keys.insert(text);
  }
  for (const char* needed : {"scene", "reconstruction", "ground_truth"}) {
    if (keys.count(needed) == 0) Refuse(index, "no key " + Quoted(needed));
  }
  const bool has_mask = keys.count("mask") > 0;
  const bool has_ground_truth = keys.count("non_occluded_ground_truth") > 0;
  if (has_mask == has_ground_truth) {
    Refuse(index, has_mask
                      ? "the keys \"mask\" and "
                        "\"non_occluded_ground_truth\" exclude each other"
                      : "no key \"mask\" or \"non_occluded_ground_truth\"");
  }
  const auto get = [&](const char* key) {
    return item.attr("__getitem__")(key);
  };
  BatchScene scene;
  scene.name = NameOf(get("scene"), "scene", index);
  *has_method = keys.count("method") > 0;
  if (*has_method) scene.method = NameOf(get("method"), "method", index);
  SceneArrays& arrays = scene.arrays;
  scene.reconstruction_path =
      MapInputOf(get("reconstruction"), "reconstruction", index,
                 &arrays.reconstruction, keep);
  scene.ground_truth_path = MapInputOf(get("ground_truth"), "ground_truth",
                                       index, &arrays.ground_truth, keep);
  if (has_mask && get("mask").is_none()) {
    arrays.has_no_mask = true;
  } else if (has_mask) {
    scene.mask_path =
        MaskInputOf(get("mask"), "mask", index, &arrays.mask, keep);
  } else {
    scene.non_occluded_ground_truth_path = MapInputOf(
        get("non_occluded_ground_truth"), "non_occluded_ground_truth", index,
        &arrays.non_occluded_ground_truth, keep);
  }
  if (keys.count("weight")) scene.weight = WeightOf(get("weight"), index);
  if (keys.count(kRegionsKey)) {
    AddRegions(get(kRegionsKey), index, &scene, keep);
  }
  if (keys.count("runtime")) {
    const py::object runtime = get("runtime");
    if (IsPath(runtime)) {
      scene.runtime_path = PathBytes(runtime);
      if (scene.runtime_path.empty()) {
        Refuse(index, EmptyPathReason("runtime"));
      }
    } else {
      scene.has_runtime_value = true;
      scene.runtime_value = RuntimeOf(runtime, index);
    }
  }
  // Checked as a manifest's column is; only a report shows it.
  if (keys.count("image"))
    scene.image_path = PathOf(get("image"), "image", index);
  NameArrayInputs(&scene);
  return scene;
}

}  // namespace

BatchScene ToSceneEntry(py::handle mapping, size_t index, bool* has_method,
                        py::list* keep) {
  return SceneOf(mapping, index, has_method, keep);
}

void ThrowEscapedValueError(const std::string& text) {
  throw py::value_error(EscapeControlCharacters(text));
}

std::vector<BatchScene> ToSceneList(py::handle list, py::list* keep) {
  if (!py::hasattr(list, "__iter__") || py::isinstance<py::dict>(list)) {
    ThrowEscapedValueError(
        "scenes takes the path of a manifest or a list of scene dicts, not " +
        TypeName(list));
  }
  std::vector<BatchScene> scenes;
  // The first scene says whether the list has methods, as a manifest's
  // header does.
  bool has_methods = false;
  for (const py::handle item : list) {
    bool has_method = false;
    scenes.push_back(SceneOf(item, scenes.size(), &has_method, keep));
    if (scenes.size() == 1) has_methods = has_method;
  }
  std::string error;
  if (!CheckSceneList(has_methods, &scenes, &error)) {
    ThrowEscapedValueError(error);
  }
  return scenes;
}
