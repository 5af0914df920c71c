// to_dataframe(): the results as tidy rows in a pandas DataFrame, the rows
// the batch layer reads from a run's document.

#include <pybind11/pybind11.h>

#include <limits>
#include <string>
#include <vector>

#include "batch/document_tables.h"
#include "batch/scene_list.h"
#include "batch/text_tables.h"
#include "python/arrays.h"
#include "python/bindings.h"
#include "python/documents.h"
#include "python/results.h"
#include "scene/scene_blocks.h"

namespace py = pybind11;

namespace {

// pandas is an optional dependency of the module.
py::module_ ImportPandas() {
  // Imported when to_dataframe() is called and not when the module loads, so the rest of the
  // module works without pandas.
  try {
    return py::module_::import("pandas");
  } catch (py::error_already_set& error) {
    // ModuleNotFoundError is a subclass of ImportError and matches too. Any other error raised
    // while pandas loads is passed on unchanged.
    if (!error.matches(PyExc_ImportError)) throw;
    // The new error must be set before error_already_set is constructed, because its constructor
    // takes over whatever Python error is pending.
    PyErr_SetString(PyExc_ImportError,
                    "to_dataframe needs pandas (Debian's python3-pandas, or "
                    "pip install pandas)");
    throw py::error_already_set();
  }
}

// The table column by column. Row i is made of item i of all five lists, so whoever adds a row
// must append to each of them; lists of different lengths could not form a DataFrame.
struct Columns {
  py::list scene;
  py::list method;
  py::list block;
  py::list key;
  py::list value;
};

// The batch layer marks a missing scene, method or block with an empty text, which becomes None in
// the table.
py::object TextOrNone(const std::string& text) {
  if (text.empty()) return py::none();
  return py::str(text);
}

void AddRows(const std::vector<DocumentRow>& rows, Columns* columns) {
  for (const DocumentRow& row : rows) {
    columns->scene.append(TextOrNone(row.scene));
    columns->method.append(TextOrNone(row.method));
    columns->block.append(TextOrNone(row.block));
    columns->key.append(row.key);
    // A row without a value gets NaN, since the column holds float64 and has no place for None.
    // Infinite values pass through as they are.
    columns->value.append(
        row.has_value ? row.value : std::numeric_limits<double>::quiet_NaN());
  }
}

// Adds one row of an evaluate() or evaluate_batch() result, which knows no methods, hence the
// constant None. AddRows does the same for the rows of a benchmark.
void AddRow(py::handle scene, py::handle block, const std::string& key,
            double value, Columns* columns) {
  columns->scene.append(scene);
  columns->method.append(py::none());
  columns->block.append(block);
  columns->key.append(key);
  columns->value.append(value);
}

// The rows of one evaluation, under `scene` and no method, then those of
// its fields without a block; a block without values (of a batch's mean)
// has none.
void AddResultRows(const EvaluationBlocks& blocks, py::handle scene,
                   Columns* columns) {
  // The keys of the non-occluded block serve for every block, as values[b][k] belongs to names[b]
  // and keys[k].
  const MetricKeys& keys = blocks.non_occluded.keys;
  for (size_t b = 0; b < blocks.names.size(); ++b) {
    // Skips a block without values, and also keeps the inner loop from reading past the end of a
    // shorter list.
    if (blocks.values[b].size() < keys.size()) continue;
    const py::str block(BlockDisplayName(blocks.names[b]));
    for (size_t k = 0; k < keys.size(); ++k) {
      AddRow(scene, block, keys[k], blocks.values[b][k], columns);
    }
  }
  // These values, such as the scale, belong to the evaluation as a whole and so have None as their
  // block.
  for (const FieldValue& field : blocks.fields) {
    AddRow(scene, py::none(), field.field->key, field.value, columns);
  }
}

// Goes from the dict back to a JSON document, then to its layout, and from both to the rows. The
// caller may have changed the dict or built it by hand, so each step can fail, and each failure
// ends as a ValueError.
void AddDocumentRows(py::handle results, Columns* columns) {
  const nlohmann::json document = ToDocument(results);
  RunLayout layout;
  if (!LayoutOfDocument(document, &layout)) {
    throw py::value_error(
        "the results hold no \"options\" of a run of evaluate_benchmark()");
  }
  // Filled completely before a row is added to the columns, so an error on the way leaves the
  // columns as they were.
  std::vector<DocumentRow> rows;
  std::string error;
  if (!RowsOfDocument(document, layout, &rows, &error)) {
    throw py::value_error(error);
  }
  AddRows(rows, columns);
}

py::object ToDataFrame(py::handle result) {
  // Comes first so that a missing pandas is reported before any work on the rows.
  const py::module_ pandas = ImportPandas();
  Columns columns;
  // Looked up by name in the module, and tested below with Python's isinstance, which accepts
  // subclasses too.
  const py::object batch_type =
      py::module_::import("disparity_eval._core").attr("BatchResult");
  if (py::isinstance<EvaluationBlocks>(result)) {
    // The cast to a const reference reads the object held by Python in place instead of copying
    // its lists.
    AddResultRows(result.cast<const EvaluationBlocks&>(), py::none(), &columns);
  } else if (py::isinstance(result, batch_type)) {
    // A batch's samples by their index, then its mean and pooled values.
    size_t index = 0;
    for (const py::handle sample : result.attr("samples")) {
      // Samples are numbered with Python ints from 0, while the mean and the pooled values below
      // get a text as their scene. The column thus holds both types, and a sample cannot be
      // mistaken for a mean.
      AddResultRows(sample.cast<const EvaluationBlocks&>(), py::int_(index++),
                    &columns);
    }
    AddResultRows(result.attr("mean").cast<const EvaluationBlocks&>(),
                  py::str(kWeightedMeanName), &columns);
    AddResultRows(result.attr("pooled").cast<const EvaluationBlocks&>(),
                  py::str(kPooledMeanName), &columns);
  } else if (py::isinstance<py::dict>(result)) {
    // BenchmarkResult is a subclass of dict and arrives here, as does a plain dict, such as one
    // read by json.load. Whether it holds a run at all is left to AddDocumentRows.
    AddDocumentRows(result, &columns);
  } else {
    throw py::type_error(
        "to_dataframe takes what evaluate(), evaluate_batch(), "
        "evaluate_benchmark() or Benchmark.result() returns, not " +
        TypeName(result));
  }
  // The order of insertion is the order of the columns in the DataFrame.
  py::dict data;
  data["scene"] = columns.scene;
  data["method"] = columns.method;
  data["block"] = columns.block;
  data["key"] = columns.key;
  // The type is given explicitly so that the column is float64 even when there are no rows, where
  // pandas would have nothing to infer it from.
  data["value"] = pandas.attr("array")(columns.value, "float64");
  return pandas.attr("DataFrame")(data);
}

}  // namespace

void BindDataFrames(py::module_& module) {
  // The result is the only argument; its type decides which rows are made.
  module.def("to_dataframe", &ToDataFrame, py::arg("result"),
             R"doc(The results as a pandas DataFrame of tidy rows.

result: what evaluate(), evaluate_batch(), evaluate_benchmark() or
  Benchmark.result() returns.

One row per scene, method, block and key, with the columns "scene",
"method", "block", "key" and "value" (float64): for evaluate(), a row per
block of result.keys() and key, scene and method None, then a row per
field (scale, density) with block None; for evaluate_batch(), each
sample's rows with scene its index (0, 1, ...), then those of batch.mean
("weighted mean", every weight 1; a block without values has none) and
batch.pooled ("pooled mean"); for a benchmark, the rows of each evaluated
scene (a scene that failed has none), its fields (scale, density, time,
time_per_mp, as the run has them) with block None, then the rows of each
method's weighted means (with the fields that have a mean) with scene
"weighted mean" and, with pooled=True, of its pooled values with scene
"pooled mean"; method is None in a benchmark of one method. With
paired=True, then a row per statistic of each paired test: scene None,
method "A - B" (the difference is A's value less B's), block the key
compared ("non_occluded.bad_2_0"), key one of "interval_low",
"interval_high", "left_out", "mean_difference", "p_value", "scenes",
"wins_a" and "wins_b". Blocks are named as in the results' keys
("filled.all"). A value the results hold as None (the pooled percentiles
of pooled_percentiles=False, a paired test without scenes) is NaN; an
infinite one stays inf. Pivot for a wide table: df.pivot_table(
index=["scene", "method"], columns=["block", "key"], values="value").

pandas is an optional dependency: ImportError naming it when it is not
installed (Debian's python3-pandas). ValueError for a dict that is not a
run's results, TypeError for another type.)doc");
}
