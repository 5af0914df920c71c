// BenchmarkResult: what evaluate_benchmark() and Benchmark.result()
// return, the run's document as a dict whose repr() is a short table of
// its means.

#include <string>

#include "batch/document_tables.h"
#include "batch/text_tables.h"
#include "python/bindings.h"
#include "python/documents.h"
#include "python/json_objects.h"

namespace py = pybind11;

namespace {

// The name under which BindDocumentResults stores the type in the module and ToBenchmarkResult
// finds it again, so both must use this constant.
constexpr char kTypeName[] = "BenchmarkResult";

constexpr char kBenchmarkResultDoc[] =
    R"doc(What evaluate_benchmark() and Benchmark.result() return: a dict of
the batch tool's JSON (see help(evaluate_benchmark)), indexed as one, and
json.dumps() of it gives the text of the same dict. repr() is a short
table of each method's weighted means and pooled values instead of the
whole dict (dict(result) shows that); _repr_html_ gives the tables to
notebooks.)doc";

// The summary of the results as they stand (a caller may have changed the
// dict), or false when they no longer hold a run's document.
bool SummaryOfResults(py::handle results, ResultSummary* summary) {
  nlohmann::json document;
  try {
    // Raises ValueError for contents that no document can hold. It is caught so that repr() of a
    // changed dict falls back to the plain form instead of failing.
    document = ToDocument(results);
  } catch (py::value_error&) {
    return false;
  }
  RunLayout layout;
  std::string error;
  // The layout has to be read first, as SummaryOfDocument needs it; the || stops at the first
  // failure.
  if (!LayoutOfDocument(document, &layout) ||
      !SummaryOfDocument(document, layout, summary, &error)) {
    return false;
  }
  summary->name = kTypeName;
  return true;
}

// Calls the __repr__ of dict itself. An ordinary repr(results) would come back to Repr, which
// calls this function, and never end.
py::object DictRepr(py::handle results) {
  return py::reinterpret_borrow<py::object>(
             reinterpret_cast<PyObject*>(&PyDict_Type))
      .attr("__repr__")(results);
}

py::object Repr(py::handle results) {
  ResultSummary summary;
  if (!SummaryOfResults(results, &summary)) return DictRepr(results);
  return py::str(SummaryText(summary));
}

py::object Html(py::handle results) {
  ResultSummary summary;
  // IPython takes None as having no HTML form and shows the repr() instead.
  if (!SummaryOfResults(results, &summary)) return py::none();
  return py::str(SummaryHtml(summary));
}

}  // namespace

py::object ToBenchmarkResult(const nlohmann::json& document) {
  const py::object type =
      py::module_::import("disparity_eval._core").attr(kTypeName);
  // Calling the type with a dict copies its entries into a new BenchmarkResult; the values inside
  // are shared, not copied.
  return type(ToPythonObject(document));
}

void BindDocumentResults(py::module_& module) {
  // reinterpret_borrow adds a reference of its own, since the built-in types are not ours to
  // release.
  const py::object dict_type = py::reinterpret_borrow<py::object>(
      reinterpret_cast<PyObject*>(&PyDict_Type));
  const py::object type_type = py::reinterpret_borrow<py::object>(
      reinterpret_cast<PyObject*>(&PyType_Type));
  // With the call of type() below, this does what the statement `class BenchmarkResult(dict)` does
  // in Python.
  py::dict members;
  // Set by hand because there is no Python class body to supply it; pickle, for one, finds a type
  // by its module and name.
  members["__module__"] = module.attr("__name__");
  members["__doc__"] = kBenchmarkResultDoc;
  // Empty slots keep the instances from getting a __dict__, so they carry nothing beyond the
  // entries of the dict.
  members["__slots__"] = py::tuple();
  const py::object type =
      type_type(kTypeName, py::make_tuple(dict_type), members);
  // Added after the type exists because is_method() needs the type. It makes the function bind to
  // the instance, which arrives as `results`.
  type.attr("__repr__") =
      py::cpp_function(&Repr, py::name("__repr__"), py::is_method(type),
                       "The tables of the means, or dict's repr() when "
                       "the dict no longer holds a run's results.");
  type.attr("_repr_html_") = py::cpp_function(
      &Html, py::name("_repr_html_"), py::is_method(type),
      "The tables of repr() as HTML, which notebooks show; None when the "
      "dict no longer holds a run's results.");
  module.attr(kTypeName) = type;
}
