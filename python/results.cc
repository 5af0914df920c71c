#include "python/results.h"

#include <cstring>
#include <string>

#include "evaluation/result_report.h"
#include "python/bindings.h"

namespace py = pybind11;

namespace {

struct MetricText {
  const char* key;
  const char* description;
};

// What each report key measures, for the docstrings.
constexpr MetricText kMetricTexts[kMetricCount] = {
    {"coverage",
     "Covered pixels / evaluated pixels (1 when none is evaluated)."},
    {"bad_0_5",
     "Fraction of the covered pixels whose absolute error is above 0.5."},
    {"bad_1_0",
     "Fraction of the covered pixels whose absolute error is above 1."},
    {"bad_2_0",
     "Fraction of the covered pixels whose absolute error is above 2."},
    {"bad_4_0",
     "Fraction of the covered pixels whose absolute error is above 4."},
    {"avgerr", "Mean absolute error over the covered pixels."},
    {"rms", "Root-mean-square error over the covered pixels."},
    {"a50",
     "Absolute error at 50 % of the ascending order (no interpolation)."},
    {"a90", "Absolute error at 90 % of the ascending order."},
    {"a95", "Absolute error at 95 % of the ascending order."},
    {"a99", "Absolute error at 99 % of the ascending order."},
};

const char* DescriptionOf(const char* key) {
  for (const MetricText& text : kMetricTexts) {
    if (std::strcmp(text.key, key) == 0) return text.description;
  }
  return "";
}

double FieldByKey(const EvaluationResult& block, const std::string& key) {
  for (const MetricField& metric : kMetricFields) {
    if (key == metric.key) return block.*metric.field;
  }
  throw py::key_error(key);
}

std::string Repr(const char* type, const py::dict& fields) {
  std::string text = type;
  text += "(";
  bool is_first = true;
  for (const auto& item : fields) {
    if (!is_first) text += ", ";
    is_first = false;
    text += py::str(item.first).cast<std::string>() + "=" +
            py::repr(item.second).cast<std::string>();
  }
  return text + ")";
}

const EvaluationResult& BlockByKey(const EvaluationBlocks& blocks,
                                   const std::string& key) {
  if (key == "non_occluded") return blocks.non_occluded;
  if (key == "all") return blocks.all;
  throw py::key_error(key);
}

}  // namespace

py::dict BlockDict(const EvaluationResult& block) {
  py::dict dict;
  for (const MetricField& metric : kMetricFields) {
    dict[metric.key] = block.*metric.field;
  }
  return dict;
}

void BindResults(py::module_& module) {
  py::class_<EvaluationResult> block(
      module, "Block",
      "The eleven metrics of one block: over the non-occluded pixels, or over "
      "all pixels with a ground-truth value. Each is a float, read as an "
      "attribute (block.bad_1_0) or by its key (block[\"bad_1_0\"]); when no "
      "pixel is covered, the bad fractions are 1 and the other six are inf.");
  for (const MetricField& metric : kMetricFields) {
    const auto field = metric.field;
    block.def_property_readonly(
        metric.key,
        [field](const EvaluationResult& result) { return result.*field; },
        DescriptionOf(metric.key));
  }
  block.def("__getitem__", &FieldByKey, py::arg("key"),
            "The metric of this report key; KeyError for any other.");
  block.def(
      "keys",
      [](const EvaluationResult&) {
        py::list keys;
        for (const MetricField& metric : kMetricFields) keys.append(metric.key);
        return keys;
      },
      "The eleven report keys, in report order.");
  block.def("to_dict", &BlockDict,
            "The metrics as a dict keyed by their report keys, in report "
            "order.");
  block.def("__repr__", [](const EvaluationResult& result) {
    return Repr("Block", BlockDict(result));
  });

  py::class_<EvaluationBlocks>(
      module, "Result",
      "Both blocks of an evaluation: result.non_occluded and result.all, or "
      "result[\"non_occluded\"] and result[\"all\"].")
      .def_readonly("non_occluded", &EvaluationBlocks::non_occluded,
                    "The metrics over the non-occluded pixels (mask 255).")
      .def_readonly("all", &EvaluationBlocks::all,
                    "The metrics over every pixel with a ground-truth value.")
      .def(
          "__getitem__",
          [](const EvaluationBlocks& blocks, const std::string& key) {
            return BlockByKey(blocks, key);
          },
          py::arg("key"), "The block \"non_occluded\" or \"all\".")
      .def(
          "to_dict",
          [](const EvaluationBlocks& blocks) {
            py::dict dict;
            dict["non_occluded"] = BlockDict(blocks.non_occluded);
            dict["all"] = BlockDict(blocks.all);
            return dict;
          },
          "{\"non_occluded\": {...}, \"all\": {...}}, as the batch tool's "
          "JSON holds a scene's blocks (with inf where the JSON has null).")
      .def("__repr__", [](const EvaluationBlocks& blocks) {
        return "Result(non_occluded=" +
               Repr("Block", BlockDict(blocks.non_occluded)) +
               ", all=" + Repr("Block", BlockDict(blocks.all)) + ")";
      });
}
