// to_latex() and to_markdown(): the batch tool's --table on the results of
// evaluate_benchmark(), through the same document reader and formatter.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch/document_tables.h"
#include "batch/ranking.h"
#include "batch/result_tables.h"
#include "python/bindings.h"
#include "python/documents.h"

namespace py = pybind11;

// Copies a Python value into a JSON value, recursing through dicts, lists and tuples. Only the
// types tested here are accepted; the order of the tests matters where one Python type derives
// from another.
nlohmann::json ToDocument(py::handle value) {
  if (value.is_none()) return nullptr;
  // Must come before the int test: bool derives from int in Python, so True would otherwise become
  // the number 1.
  if (py::isinstance<py::bool_>(value)) return value.cast<bool>();
  if (py::isinstance<py::int_>(value)) return value.cast<long long>();
  // Infinity and NaN stay doubles in the JSON value; they would become null only when written as
  // text. A numpy.float64 passes as it derives from float, a numpy.float32 does not and is refused
  // below.
  if (py::isinstance<py::float_>(value)) return value.cast<double>();
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  if (py::isinstance<py::dict>(value)) {
    nlohmann::json object = nlohmann::json::object();
    // nlohmann::json sorts an object's keys, so the dict's own order is not kept.
    for (const auto& item : py::reinterpret_borrow<py::dict>(value)) {
      if (!py::isinstance<py::str>(item.first)) {
        throw py::value_error("the results' dicts must have string keys");
      }
      object[item.first.cast<std::string>()] = ToDocument(item.second);
    }
    return object;
  }
  if (py::isinstance<py::list>(value) || py::isinstance<py::tuple>(value)) {
    nlohmann::json array = nlohmann::json::array();
    for (const py::handle item : value) array.push_back(ToDocument(item));
    return array;
  }
  throw py::value_error(
      "the results hold a value that evaluate_benchmark() does not return: " +
      py::repr(value).cast<std::string>());
}

namespace {

// "BLOCK.KEY,..." or a list of "BLOCK.KEY".
std::string KeysText(py::handle keys) {
  // Both forms end as one comma-separated text, so a single parser reads them: ["all.rms",
  // "all.avgerr"] gives "all.rms,all.avgerr". A value that cannot be iterated raises Python's own
  // TypeError in the loop.
  if (py::isinstance<py::str>(keys)) return keys.cast<std::string>();
  std::string text;
  for (const py::handle key : keys) {
    if (!py::isinstance<py::str>(key)) {
      throw py::value_error(
          "table_keys takes \"BLOCK.KEY,...\" or a list of "
          "\"BLOCK.KEY\" strings");
    }
    text += (text.empty() ? "" : ",") + key.cast<std::string>();
  }
  return text;
}

// Each step needs the one before: the document gives the layout, the layout gives meaning to the
// ranking key, and the ranking key starts the default columns.
std::string Table(py::handle results, TableFormat format, py::handle table_keys,
                  py::handle table_digits, py::handle rank_by, bool pooled) {
  const nlohmann::json document = ToDocument(results);
  RunLayout layout;
  if (!LayoutOfDocument(document, &layout)) {
    throw py::value_error(
        "the results hold no \"options\" of a run of evaluate_benchmark()");
  }
  BlockKey rank_key = DefaultRankKey(layout);
  // The tests run from left to right, so the cast to a string is reached only for a str. With None
  // the default set above stays.
  if (!rank_by.is_none() &&
      (!py::isinstance<py::str>(rank_by) ||
       !ParseBlockKey(rank_by.cast<std::string>(), layout, &rank_key))) {
    // The example is computed afresh from the layout, because the failed parse may have changed
    // rank_key and the key names depend on the run.
    throw py::value_error("rank_by takes BLOCK.KEY, such as " +
                          BlockKeyName(DefaultRankKey(layout), layout) + ": " +
                          py::str(rank_by).cast<std::string>());
  }
  // Kept apart from `keys`, which a failed parse may have changed, so that the error message can
  // still list the default columns.
  const std::vector<BlockKey> defaults = DefaultTableKeys(layout, rank_key);
  std::vector<BlockKey> keys = defaults;
  if (!table_keys.is_none()) {
    const std::string text = KeysText(table_keys);
    if (!ParseTableKeys(text, layout, &keys)) {
      std::string example;
      for (const BlockKey& key : defaults) {
        example += (example.empty() ? "" : ",") + BlockKeyName(key, layout);
      }
      throw py::value_error("table_keys takes BLOCK.KEY,... such as " +
                            example + ": " + text);
    }
  }
  // bool is an int to Python; a count of decimals is not.
  if (py::isinstance<py::bool_>(table_digits) ||
      !py::isinstance<py::int_>(table_digits) ||
      table_digits.cast<long long>() < 0 ||
      table_digits.cast<long long>() > kMaxTableDigits) {
    throw py::value_error("table_digits takes a whole number from 0 to " +
                          std::to_string(kMaxTableDigits));
  }
  ResultTable table;
  std::string error;
  std::string text;
  // FormatTable runs only when TableOfDocument has filled the table, so `error` holds the reason
  // of the step that failed.
  if (!TableOfDocument(document, layout, keys, pooled, &table, &error) ||
      !FormatTable(table, format, table_digits.cast<int>(), &text, &error)) {
    throw py::value_error(error);
  }
  return text;
}

// Starts with two line breaks, which put a blank line between the summary DefineTable prepends and
// the arguments.
constexpr char kTableDoc[] = R"doc(

results: what evaluate_benchmark() returned (with several methods a row
  per method; a run of one method is one row without a name).
table_keys: the columns, "BLOCK.KEY,..." or a list of "BLOCK.KEY" names
  of the run (default: the ranking key, then coverage, avgerr and rms of
  its block).
table_digits: the decimals, 0 to 9; fractions (coverage, bad_*, d1,
  dense_*) are shown in percent.
rank_by: the ranking key, which the default columns start with (default
  non_occluded.bad_2_0, as disparity-eval-batch --rank-by).
pooled: the pooled values instead of the weighted means (results of
  evaluate_benchmark(..., pooled=True)).

The best value of each column as shown is marked bold and the second
underlined, ties sharing the mark, when the column has two finite values
or more; an infinite value is never marked. The text is that of
disparity-eval-batch --table for the same run. Raises ValueError for a key
that is not in the results or a method name with a control character.)doc";

// to_latex or to_markdown, whose help starts with `summary`.
void DefineTable(py::module_& module, const char* name, TableFormat format,
                 const std::string& summary) {
  // The lambda captures `format` by value because it is called long after DefineTable has
  // returned. The joined help text is a temporary, which suffices as pybind11 copies it while
  // registering.
  module.def(
      name,
      [format](py::handle results, py::handle table_keys,
               py::handle table_digits, py::handle rank_by, bool pooled) {
        return Table(results, format, table_keys, table_digits, rank_by,
                     pooled);
      },
      py::arg("results"), py::kw_only(), py::arg("table_keys") = py::none(),
      py::arg("table_digits") = 2, py::arg("rank_by") = py::none(),
      py::arg("pooled") = false, (summary + kTableDoc).c_str());
}

}  // namespace

void BindTables(py::module_& module) {
  // The backslashes are doubled because this is an ordinary literal, unlike kTableDoc; the help
  // shows \toprule.
  DefineTable(module, "to_latex", TableFormat::kLatex,
              "The benchmark's table as LaTeX: a tabular with booktabs rules "
              "(\\toprule, \\midrule, \\bottomrule), \\textbf and "
              "\\underline; the LaTeX specials of method names are escaped "
              "and other text is UTF-8.");
  DefineTable(module, "to_markdown", TableFormat::kMarkdown,
              "The benchmark's table as a Markdown pipe table, marked with ** "
              "and <u>.");
}
