/*
 * Presents the evaluation's metric values to Python as the classes Block and Result, with dict,
 * text and HTML views of them. A block is a list of keys and a list of values in step, and a
 * lookup searches the keys and takes the value at the same position. A result carries its two main
 * blocks ready-made, while the others are put together on request from names, values and counts
 * that share one index. A block with no values becomes None before a Result hands it to Python, so
 * the lookups can index without a check. BindResults registers both classes and must have run
 * before a block or result is cast to Python.
 */
#include "python/results.h"

#include <string>

#include "batch/text_tables.h"
#include "python/bindings.h"

namespace py = pybind11;

namespace {

// Both pointers refer to string literals, so the table can be constexpr and owns nothing.
struct MetricText {
  const char* key;
  const char* description;
};

// The keys a Block has as properties, for help() and editors: the eleven
// of the default options, and the outlier rate. Any other key a block
// holds (bad_0_25, a99_9) is read as an attribute all the same.
constexpr MetricText kMetricTexts[] = {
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
    {"d1",
     "With outlier_rate=True: fraction of the covered pixels whose absolute "
     "error is above 3 and above 5 % of the true disparity."},
};

// The position of `key` among the block's keys, or -1.
int IndexOf(const MetricBlock& block, const std::string& key) {
  // A linear search over a short list; were a key repeated, the first position would win.
  for (size_t k = 0; k < block.keys.size(); ++k) {
    if (block.keys[k] == key) return static_cast<int>(k);
  }
  return -1;
}

// Serves block[key]. The index found among the keys is used on the values unchecked, so a block
// needs a value for each key; BlockOrNone turns a Result's block without values into None before
// it gets here.
double ItemOf(const MetricBlock& block, const std::string& key) {
  const int index = IndexOf(block, key);
  if (index < 0) throw py::key_error(key);
  return block.values[index];
}

// A missing key is an AttributeError, so that hasattr() and getattr() with
// a default work.
double AttributeOf(const MetricBlock& block, const std::string& key) {
  const int index = IndexOf(block, key);
  if (index < 0) {
    throw py::attribute_error("'Block' object has no attribute '" + key + "'");
  }
  return block.values[index];
}

// Formats the fields in the dict's insertion order: {"coverage": 1.0, "bad_0_5": 0.25} with type
// "Block" gives Block(coverage=1.0, bad_0_5=0.25), and an empty dict gives Block().
std::string Repr(const char* type, const py::dict& fields) {
  std::string text = type;
  text += "(";
  bool is_first = true;
  for (const auto& item : fields) {
    if (!is_first) text += ", ";
    is_first = false;
    // str() leaves the key without quotes, while repr() writes a float as the shortest text that
    // reads back as the same number.
    text += py::str(item.first).cast<std::string>() + "=" +
            py::repr(item.second).cast<std::string>();
  }
  return text + ")";
}

// Going through BlockDict turns the values into Python floats and keeps the order of the keys.
std::string BlockRepr(const MetricBlock& block) {
  return Repr("Block", BlockDict(block.keys, block.values));
}

// A block, or None for one without values (a mean over no sample).
py::object BlockOrNone(const MetricBlock& block) {
  if (block.values.empty()) return py::none();
  // The cast from a const reference copies the block, so the Python Block owns its data and may
  // outlive the Result it came from.
  return py::cast(block);
}

// "non_occluded" and "all" are the blocks of the reconstruction as given,
// also when holes are filled; any other key is a block's display name.
py::object BlockByKey(const EvaluationBlocks& blocks, const std::string& key) {
  if (key == "non_occluded") return BlockOrNone(blocks.non_occluded);
  if (key == "all") return BlockOrNone(blocks.all);
  for (size_t b = 0; b < blocks.names.size(); ++b) {
    if (BlockDisplayName(blocks.names[b]) == key) {
      // Every block has the keys of non_occluded, since one set of options formed them all; just
      // the values and counts differ by b. Both lists therefore need an entry per name, an empty
      // one where there is nothing.
      return BlockOrNone({blocks.non_occluded.keys, blocks.values[b],
                          blocks.non_occluded.count_keys, blocks.counts[b]});
    }
  }
  throw py::key_error(key);
}

// Accepts the same keys as BlockByKey and must change with it, so that `key in result` tells
// whether result[key] raises KeyError. A block that reads as None still counts as present.
bool HasBlock(const EvaluationBlocks& blocks, const std::string& key) {
  if (key == "non_occluded" || key == "all") return true;
  for (const SceneBlockName& name : blocks.names) {
    if (BlockDisplayName(name) == key) return true;
  }
  return false;
}

// Lists the names as they stand. The fixed keys "non_occluded" and "all" are not added, so when
// the blocks carry a group such as "estimated", result["all"] works although keys() has no plain
// "all".
py::list BlockNameList(const EvaluationBlocks& blocks) {
  py::list list;
  for (const SceneBlockName& name : blocks.names) {
    list.append(BlockDisplayName(name));
  }
  return list;
}

// A field's value, a whole number as an int.
py::object FieldObject(const SceneField& field, double value) {
  // Field values travel as doubles, so a scale of 2.0 becomes the int 2; the cast would drop any
  // fraction.
  if (field.is_whole) return py::int_(static_cast<int64_t>(value));
  return py::float_(value);
}

// The field of this key, or None when the result has none.
py::object FieldOf(const EvaluationBlocks& blocks, const std::string& key) {
  for (const FieldValue& field : blocks.fields) {
    // The comparison is by content, as `key` is a std::string. A missing field gives None instead
    // of an error, which the scale and density properties rely on.
    if (key == field.field->key) return FieldObject(*field.field, field.value);
  }
  return py::none();
}

// Blocks go in first, nested by group where they have one, then the fields at the top level. A
// field's key must differ from every top-level block id and group, because the assignment would
// replace that entry.
py::dict ResultDict(const EvaluationBlocks& blocks) {
  py::dict dict;
  AddBlockDicts(blocks.names, blocks.non_occluded.keys, blocks.values, &dict);
  for (const FieldValue& field : blocks.fields) {
    dict[field.field->key] = FieldObject(*field.field, field.value);
  }
  return dict;
}

}  // namespace

// Builds a single table with a row per block name. The column keys come from non_occluded and hold
// for all rows, and the rows of values are in the order of the names.
ResultSummary SummaryOf(const EvaluationBlocks& blocks, const char* name) {
  ResultSummary summary;
  summary.name = name;
  summary.keys = blocks.non_occluded.keys;
  summary.tables.emplace_back();
  SummaryTable& table = summary.tables.back();
  for (const SceneBlockName& block : blocks.names) {
    table.blocks.push_back(BlockDisplayName(block));
  }
  table.values = blocks.values;
  table.fields = blocks.fields;
  return summary;
}

namespace {

// A short table of the blocks, a line per block, then the fields:
//   Result:
//   block         coverage   bad_0_5 ...
//   non_occluded  0.964692  0.187429 ...
std::string ResultRepr(const EvaluationBlocks& blocks) {
  return SummaryText(SummaryOf(blocks, "Result"));
}

// The same table for notebooks.
std::string ResultHtml(const EvaluationBlocks& blocks) {
  return SummaryHtml(SummaryOf(blocks, "Result"));
}

}  // namespace

// Needs `counts` to be empty or to hold one entry per block, and relies on the names coming as
// non-occluded first, then all, because positions 0 and 1 are read as these two. The fields stay
// empty, so scale and density read as None.
EvaluationBlocks TwoBlocksOf(const MetricOptions& options,
                             const std::vector<MetricValues>& values,
                             const std::vector<BlockCounts>& counts) {
  EvaluationBlocks blocks;
  // With just the metrics set, the request asks for no filling, regions or ranges, which leaves
  // the two plain blocks.
  SceneRequest request;
  request.metrics = options;
  blocks.names = SceneBlockNames(request);
  // The resize below evens out the lengths: given no values and two names, both blocks become
  // empty and read as None in Python.
  blocks.values = values;
  // Pooled means that could not be formed have no blocks.
  blocks.values.resize(blocks.names.size());
  const MetricKeys keys = MetricKeysOf(options);
  // Without counts the count keys must be empty too, since the counts property walks the count
  // keys and reads the count at each position.
  const MetricKeys count_keys =
      counts.empty() ? MetricKeys() : CountKeysOf(options);
  for (size_t b = 0; b < blocks.values.size(); ++b) {
    // An entry is added even for a block without counts, because BlockByKey and the lines below
    // index this list by block.
    blocks.counts.push_back(b >= counts.size()
                                ? std::vector<uint64_t>()
                                : CountValuesOf(counts[b], options));
  }
  // These are copies of the entries at 0 and 1, so a later change to blocks.values would not show
  // in non_occluded or all.
  blocks.non_occluded = {keys, blocks.values[0], count_keys, blocks.counts[0]};
  blocks.all = {keys, blocks.values[1], count_keys, blocks.counts[1]};
  return blocks;
}

// Reads a value for every key, so a block without values must be handled by the caller, as
// AddBlockDicts does. A Python dict keeps insertion order, hence the order of the keys.
py::dict BlockDict(const MetricKeys& keys, const MetricValues& values) {
  py::dict dict;
  for (size_t k = 0; k < keys.size(); ++k) dict[py::str(keys[k])] = values[k];
  return dict;
}

// A block with group "filled" and id "all" lands in dict["filled"]["all"], one with an empty group
// in dict["all"]. A block without values keeps its key, with None as the value.
void AddBlockDicts(const std::vector<SceneBlockName>& names,
                   const MetricKeys& keys,
                   const std::vector<MetricValues>& values, py::dict* dict) {
  for (size_t b = 0; b < names.size(); ++b) {
    const SceneBlockName& name = names[b];
    // Both branches are wrapped as py::object because the conditional operator needs one common
    // type.
    const py::object block = values[b].empty()
                                 ? py::object(py::none())
                                 : py::object(BlockDict(keys, values[b]));
    if (name.group.empty()) {
      (*dict)[name.id.c_str()] = block;
      continue;
    }
    // The group's dict is made at its first block and reused by the later ones; making it anew
    // would drop the blocks already in it.
    if (!dict->contains(name.group)) (*dict)[name.group.c_str()] = py::dict();
    // The cast yields another reference to the same dict, not a copy, so the assignment below
    // reaches the one stored in *dict.
    py::dict group = (*dict)[name.group.c_str()].cast<py::dict>();
    group[name.id.c_str()] = block;
  }
}

py::list KeyList(const MetricKeys& keys) {
  py::list list;
  for (const std::string& key : keys) list.append(key);
  return list;
}

void BindResults(py::module_& module) {
  // No __init__ is bound for Block or Result, so Python code receives instances but cannot
  // construct them.
  py::class_<MetricBlock> block(
      module, "Block",
      "The metrics of one block: over the non-occluded pixels, or over all "
      "pixels with a ground-truth value. By default the eleven of METRICS; "
      "with evaluate()'s thresholds, percentiles and outlier_rate, the keys "
      "metric_keys() gives for them, in its order. Each is a float, read as "
      "an attribute (block.bad_1_0, block.a99_9) or by its key "
      "(block[\"bad_0_25\"]); dict(block) and block.to_dict() keep the "
      "order. When no pixel is covered, the bad fractions and d1 are 1 and "
      "the other values inf.");
  // The properties belong to the class and so exist for blocks of any options. On a block without
  // d1, reading block.d1 raises AttributeError in the getter, Python then tries __getattr__, which
  // raises it again, and hasattr() is False.
  for (const MetricText& text : kMetricTexts) {
    // The getter outlives this loop, so it captures its own copy of the key.
    const std::string key = text.key;
    block.def_property_readonly(
        text.key,
        [key](const MetricBlock& self) { return AttributeOf(self, key); },
        text.description);
  }
  // Python calls this after the normal lookup has failed, so it cannot hide methods such as keys()
  // or to_dict().
  block.def("__getattr__", &AttributeOf, py::arg("name"),
            "The metric of this key, such as bad_0_25 or a99_9; "
            "AttributeError when the block has no such key.");
  // Together with keys() this makes dict(block) work: dict() asks for the keys and fetches each
  // one here.
  block.def("__getitem__", &ItemOf, py::arg("key"),
            "The metric of this key; KeyError for any other.");
  // Without this, `in` would fall back on calling __getitem__ with 0, 1 and so on, which takes a
  // str.
  block.def(
      "__contains__",
      [](const MetricBlock& self, const std::string& key) {
        return IndexOf(self, key) >= 0;
      },
      py::arg("key"), "Whether the block has this key.");
  block.def(
      "keys", [](const MetricBlock& self) { return KeyList(self.keys); },
      "The block's keys, in report order.");
  // Each read builds a new dict, so changing it leaves the block as it was. It is empty for a
  // batch's mean, which has no count keys.
  block.def_property_readonly(
      "counts",
      [](const MetricBlock& self) {
        py::dict counts;
        for (size_t k = 0; k < self.count_keys.size(); ++k) {
          counts[self.count_keys[k].c_str()] = self.counts[k];
        }
        return counts;
      },
      "What the values are formed from, as the batch tool's JSON gives a "
      "scene's \"counts\": {\"pixels\": evaluated, \"covered\": ..., "
      "\"bad_2_0\": bad pixels, ...}, a bad count under each threshold's key "
      "(and \"d1\"); each fraction is its count over \"covered\", the "
      "coverage \"covered\" over \"pixels\".");
  block.def(
      "to_dict",
      [](const MetricBlock& self) { return BlockDict(self.keys, self.values); },
      "The metrics as a dict keyed by their keys, in report order.");
  block.def("__repr__", &BlockRepr);

  // The two blocks are exposed through getters, not as plain members, so that one without values
  // appears as None. Each access returns a fresh copy of the block.
  py::class_<EvaluationBlocks>(
      module, "Result",
      "The blocks of an evaluation: result.non_occluded and result.all, or "
      "result[\"non_occluded\"] and result[\"all\"], of the reconstruction "
      "as given. With evaluate()'s fill_holes, regions and disparity_bins, "
      "every block the batch tool reports, under its name in the tool's "
      "keys: result[\"filled.all\"], result[\"sky_non_occluded\"], "
      "result[\"disparity_10_to_40\"]; keys() lists them in the tool's "
      "order. result.scale and result.density are the fields "
      "scaled_reconstruction and fill_holes add (None without them).")
      .def_property_readonly(
          "non_occluded",
          [](const EvaluationBlocks& self) {
            return BlockOrNone(self.non_occluded);
          },
          "The metrics over the non-occluded pixels (mask 255), of the "
          "reconstruction as given (with fill_holes, "
          "\"estimated.non_occluded\"); None in a batch's mean when no "
          "sample has such a pixel.")
      .def_property_readonly(
          "all",
          [](const EvaluationBlocks& self) { return BlockOrNone(self.all); },
          "The metrics over every pixel with a ground-truth value, of the "
          "reconstruction as given (with fill_holes, \"estimated.all\"); "
          "None in a batch's mean when no sample has such a pixel.")
      .def_property_readonly(
          "scale",
          [](const EvaluationBlocks& self) { return FieldOf(self, "scale"); },
          "With scaled_reconstruction=True, how many times the "
          "reconstruction was enlarged (1, 2 or 4); else None.")
      .def_property_readonly(
          "density",
          [](const EvaluationBlocks& self) { return FieldOf(self, "density"); },
          "With fill_holes=True, the coverage of the reconstruction as given "
          "over all pixels (result.all.coverage), as the batch tool's "
          "density; else None.")
      .def("__getitem__", &BlockByKey, py::arg("key"),
           "The block \"non_occluded\" or \"all\", or one of keys(); "
           "KeyError for any other.")
      .def("__contains__", &HasBlock, py::arg("key"),
           "Whether result[key] is a block.")
      .def("keys", &BlockNameList,
           "The names of the blocks, in the batch tool's order: "
           "[\"non_occluded\", \"all\"] without further blocks; with "
           "fill_holes the \"filled.\" ones, then the \"estimated.\" "
           "ones.")
      .def("to_dict", &ResultDict,
           "The blocks as the batch tool's JSON holds a scene's: "
           "{\"non_occluded\": {...}, \"all\": {...}}, the regions' and "
           "ranges' blocks beside them, with fill_holes all of them under "
           "\"filled\" and \"estimated\", and \"scale\" and \"density\" "
           "when asked for (with inf where the JSON has null).")
      .def("__repr__", &ResultRepr)
      .def("_repr_html_", &ResultHtml,
           "The table of repr() as HTML, which notebooks show.");
}
