/*
 * Turns a run's JSON document back into a layout, a table of chosen keys, tidy rows or a summary.
 * LayoutOfDocument comes first, since the other readers look blocks and keys up by the layout it
 * rebuilds from "options". They find blocks through BlockOf and return false with a reason when a
 * needed part is missing. TableOfDocument and SummaryOfDocument fill a local result and copy it
 * out at the end, while RowsOfDocument writes straight into the caller's vector. A null value
 * reads as infinity in a table, as a row without a value in the rows and as NaN in the summary.
 */
#include "batch/document_tables.h"

#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "batch/scene_fields.h"
#include "batch/scene_list.h"
#include "scene/scene_blocks.h"

namespace {

using nlohmann::json;

// Replaces `values` with the numbers of `list`. When an element is no number it returns false with
// the elements before it already stored, so a caller must drop the result on failure.
bool ReadFloats(const json& list, std::vector<float>* values) {
  // An option the document lacks reaches this as a null, the default the caller passes to value(),
  // and so fails here too.
  if (!list.is_array()) return false;
  values->clear();
  for (const json& value : list) {
    if (!value.is_number()) return false;
    // The document holds each float as the double of the same value.
    values->push_back(static_cast<float>(value.get<double>()));
  }
  return true;
}

// The key has to be looked for first: operator[] on a const json object requires that the key
// exists.
bool IsBoolean(const json& options, const char* key) {
  return options.contains(key) && options[key].is_boolean();
}

// The block of `name` in a means object: "filled.all" is under "filled".
const json* BlockOf(const json& means, const SceneBlockName& name) {
  // Walks down by pointer, without copying, so the result points into `means` and lives only as
  // long as the document.
  const json* place = &means;
  if (!name.group.empty()) {
    // contains() is false for anything but an object, so a null in place of the means ends here as
    // well.
    if (!place->contains(name.group)) return nullptr;
    place = &(*place)[name.group];
  }
  // A group held as null gives nullptr, just like a missing one.
  if (!place->is_object() || !place->contains(name.id)) return nullptr;
  return &(*place)[name.id];
}

// Reads one method's values in the order of `keys`. The keys index `layout.blocks` and
// `layout.keys` without a check, so they must have been made for this same layout.
bool RowOf(const json& means, const RunLayout& layout,
           const std::vector<BlockKey>& keys, std::vector<double>* row) {
  row->clear();
  // Null means leave the row empty but valid: the method keeps its line in the table.
  if (means.is_null()) return true;
  for (const BlockKey& key : keys) {
    const json* block = BlockOf(means, layout.blocks[key.block]);
    const std::string& metric = layout.keys[key.metric];
    if (!block || !block->is_object() || !block->contains(metric)) {
      return false;
    }
    const json& value = (*block)[metric];
    // JSON has no infinity, so a null stands for it here; a double infinity of a document built in
    // memory takes the number branch below.
    if (value.is_null()) {
      row->push_back(std::numeric_limits<double>::infinity());
    } else if (value.is_number()) {
      row->push_back(value.get<double>());
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

// Gathers the options in a SceneRequest and lets LayoutOf derive the blocks and keys, as they are
// not read from the document themselves. `layout` is assigned only after every check has passed.
bool LayoutOfDocument(const json& document, RunLayout* layout) {
  if (!document.is_object() || !document.contains("options")) return false;
  const json& options = document["options"];
  SceneRequest request;
  std::vector<float> percentiles;
  // The types are settled here because the plain assignments from json to bool further down would
  // throw on another type.
  if (!options.is_object() ||
      !ReadFloats(options.value("thresholds", json()),
                  &request.metrics.thresholds) ||
      !options.contains("percentiles") || !options["percentiles"].is_array() ||
      !ReadFloats(options.value("disparity_bins", json()),
                  &request.disparity_bins) ||
      !IsBoolean(options, "outlier_rate") ||
      !IsBoolean(options, "fill_holes") ||
      !IsBoolean(options, "scaled_reconstructions") ||
      !IsBoolean(options, "runtime") || !options.contains("regions") ||
      !options["regions"].is_array()) {
    return false;
  }
  // Starts from an empty list, so that whatever a new SceneRequest holds cannot mix with the
  // document's percentiles.
  request.metrics.percentiles.clear();
  for (const json& p : options["percentiles"]) {
    if (!p.is_number()) return false;
    request.metrics.percentiles.push_back(PercentileOf(p.get<double>()));
  }
  request.metrics.has_outlier_rate = options["outlier_rate"];
  // A document of a run before the dense rates has none.
  const json& dense = options.value("dense", json(false));
  if (!dense.is_boolean()) return false;
  request.metrics.has_dense = dense.get<bool>();
  // Optional, unlike the options above: when it is missing or not a number, the request keeps its
  // own default. value() returns a copy, which the const reference keeps alive.
  const json& max_disparity = options.value("max_disparity", json());
  if (max_disparity.is_number()) {
    request.metrics.max_disparity =
        static_cast<float>(max_disparity.get<double>());
  }
  request.fills_holes = options["fill_holes"];
  request.scales_reconstruction = options["scaled_reconstructions"];
  for (const json& name : options["regions"]) {
    if (!name.is_string()) return false;
    request.regions.push_back({name.get<std::string>(), ""});
  }
  *layout = LayoutOf(request, options["runtime"].get<bool>());
  return true;
}

// Collects a pointer to each method's means first and then reads them all with RowOf. For
// "methods" of a and b where b's means are null, the table has two rows, the second without
// values.
bool TableOfDocument(const json& document, const RunLayout& layout,
                     const std::vector<BlockKey>& keys, bool is_pooled,
                     ResultTable* table, std::string* error) {
  const char* means_key = is_pooled ? "pooled" : "weighted_mean";
  if (!document.is_object() || !document.contains(means_key)) {
    *error = std::string("the results hold no \"") + means_key + "\"";
    return false;
  }
  const json& means = document[means_key];
  ResultTable made;
  for (const BlockKey& key : keys) {
    made.columns.push_back(BlockKeyName(key, layout));
  }
  // These point into `document`, which stays unchanged during the call.
  std::vector<const json*> rows;
  if (document.contains("methods")) {
    // The rows follow the order of "methods", not that of the means object, whose keys are sorted.
    for (const json& name : document["methods"]) {
      // A method must have an entry here, even if it is null; RowsOfDocument, in contrast, skips a
      // method without one.
      if (!name.is_string() || !means.is_object() ||
          !means.contains(name.get<std::string>())) {
        *error = std::string("the results' \"") + means_key +
                 "\" lack a method of \"methods\"";
        return false;
      }
      made.rows.push_back(name);
      rows.push_back(&means[name.get<std::string>()]);
    }
  } else {
    // Without "methods" the means object is itself the single row, with no level of method names
    // in between.
    made.rows.push_back("");
    rows.push_back(&means);
  }
  for (const json* row : rows) {
    made.values.emplace_back();
    if (!RowOf(*row, layout, keys, &made.values.back())) {
      *error = std::string("the results' \"") + means_key +
               "\" lack a block or key of the table";
      return false;
    }
  }
  *table = made;
  return true;
}

namespace {

// A row of `value`, a number or null; false for anything else.
bool AddRow(DocumentRow row, const json& value,
            std::vector<DocumentRow>* rows) {
  // `row` is the caller's by value, so one template row can serve for several values.
  if (value.is_number()) {
    row.value = value.get<double>();
  } else if (value.is_null()) {
    // `value` keeps its default of 0 here, so a reader has to look at `has_value` before using it.
    row.has_value = false;
  } else {
    return false;
  }
  rows->push_back(row);
  return true;
}

// Adds the rows of the fields of `layout` that `place` holds (a scene's
// every one, a method's means those with a mean), without a block.
bool AddFieldRows(const json& place, const std::string& scene,
                  const std::string& method, const RunLayout& layout,
                  std::vector<DocumentRow>* rows) {
  // Fields are optional: one the place lacks gives no row, while a block that lacks a key makes
  // AddPlaceRows fail.
  for (const SceneField* field : FieldsOf(layout)) {
    if (!place.contains(field->key)) continue;
    if (!AddRow({scene, method, "", field->key}, place[field->key], rows)) {
      return false;
    }
  }
  return true;
}

// Adds the rows of one place holding blocks (a scene, a method's means),
// then those of its fields; false when a block of it lacks a key.
bool AddPlaceRows(const json& place, const std::string& scene,
                  const std::string& method, const RunLayout& layout,
                  std::vector<DocumentRow>* rows) {
  // A block that is missing or null is skipped, but one that is present has to be an object with
  // all keys of the layout. Two blocks of five keys thus give ten rows, followed by those of the
  // fields.
  for (const SceneBlockName& name : layout.blocks) {
    const json* block = BlockOf(place, name);
    if (!block || block->is_null()) continue;
    if (!block->is_object()) return false;
    for (const std::string& key : layout.keys) {
      if (!block->contains(key)) return false;
      if (!AddRow({scene, method, BlockDisplayName(name), key}, (*block)[key],
                  rows)) {
        return false;
      }
    }
  }
  return AddFieldRows(place, scene, method, layout, rows);
}

// Adds the rows of each paired test of the document: no scene, the pair
// "A - B" as the method (the difference is A's value less B's), the key
// compared as the block and each statistic as a key, the interval's ends
// as "interval_low" and "interval_high".
bool AddPairedRows(const json& pairs, std::vector<DocumentRow>* rows) {
  // Once present, "paired" must be an array; an empty one adds nothing.
  if (!pairs.is_array()) return false;
  for (const json& pair : pairs) {
    if (!pair.is_object() || !pair.value("a", json()).is_string() ||
        !pair.value("b", json()).is_string() ||
        !pair.value("by", json()).is_string()) {
      return false;
    }
    // The part the pair's rows share. With a "x", b "y" and by "all.rms" the method is "x - y" and
    // the block "all.rms"; the key is filled in for each statistic.
    const DocumentRow row{
        "", pair["a"].get<std::string>() + " - " + pair["b"].get<std::string>(),
        pair["by"].get<std::string>(), ""};
    // nlohmann::json keeps an object's keys sorted, so the statistics come in alphabetical order
    // and not in the order of the file.
    for (const auto& item : pair.items()) {
      const std::string& key = item.key();
      if (key == "a" || key == "b" || key == "by") continue;
      const json& value = item.value();
      if (key != "interval") {
        DocumentRow statistic = row;
        statistic.key = key;
        if (!AddRow(statistic, value, rows)) return false;
        continue;
      }
      // A null interval still gives both rows, without values, so that a pair has the same keys
      // whether or not its interval exists.
      const bool has_ends = value.is_array() && value.size() == 2;
      if (!has_ends && !value.is_null()) return false;
      const char* const ends[] = {"interval_low", "interval_high"};
      for (size_t e = 0; e < 2; ++e) {
        DocumentRow end = row;
        end.key = ends[e];
        if (!AddRow(end, has_ends ? value[e] : json(), rows)) return false;
      }
    }
  }
  return true;
}

}  // namespace

// Clears `rows` and appends as it goes, so after a failure they hold what was read up to that
// point and should not be used.
bool RowsOfDocument(const json& document, const RunLayout& layout,
                    std::vector<DocumentRow>* rows, std::string* error) {
  rows->clear();
  if (!document.is_object() || !document.contains("scenes") ||
      !document["scenes"].is_array()) {
    *error = "the results hold no \"scenes\"";
    return false;
  }
  const bool has_methods = document.contains("methods");
  for (const json& scene : document["scenes"]) {
    if (!scene.is_object() || !scene.value("scene", json()).is_string()) {
      *error = "the results' \"scenes\" hold a scene without a name";
      return false;
    }
    // An entry without "evaluated" counts as not evaluated. The type is tested before get<bool>(),
    // which would throw on anything else.
    if (!scene.value("evaluated", json(false)).is_boolean() ||
        !scene.value("evaluated", json(false)).get<bool>()) {
      continue;
    }
    const std::string method =
        has_methods ? scene.value("method", json("")).get<std::string>() : "";
    if (!AddPlaceRows(scene, scene["scene"].get<std::string>(), method, layout,
                      rows)) {
      *error = "the results' scenes lack a block or key of their options";
      return false;
    }
  }
  // The single empty name makes the loop over the means below run once for a run without
  // "methods".
  std::vector<std::string> methods = {""};
  if (has_methods) {
    methods.clear();
    for (const json& name : document["methods"]) {
      if (!name.is_string()) {
        *error = "the results' \"methods\" hold a name that is no text";
        return false;
      }
      methods.push_back(name.get<std::string>());
    }
  }
  const std::pair<const char*, const char*> kMeans[] = {
      {"weighted_mean", kWeightedMeanName}, {"pooled", kPooledMeanName}};
  // The weighted means of all methods come before the first pooled ones.
  for (const auto& [key, name] : kMeans) {
    if (!document.contains(key) || document[key].is_null()) continue;
    for (const std::string& method : methods) {
      const json& all = document[key];
      const json* means = &all;
      if (has_methods) {
        // A method without an entry, or with a null one, just gives no rows.
        if (!all.is_object() || !all.contains(method)) continue;
        means = &all[method];
      }
      if (means->is_null()) continue;
      if (!AddPlaceRows(*means, name, method, layout, rows)) {
        *error = std::string("the results' \"") + key +
                 "\" lack a block or key of their options";
        return false;
      }
    }
  }
  if (document.contains("paired") && !AddPairedRows(document["paired"], rows)) {
    *error = "the results' \"paired\" hold a test without its methods";
    return false;
  }
  return true;
}

namespace {

// "3 scenes", "3 scenes, 2 methods (a, b)", and ", 1 not evaluated".
std::string AboutScenes(const json& scenes,
                        const std::vector<std::string>& methods) {
  // A run of several methods lists a scene once per method, so names are counted through a set,
  // while failures are counted per entry: three scenes by two methods with one failure give "3
  // scenes", "2 methods" and "1 not evaluated". Expects the names to be checked as strings
  // already.
  std::set<std::string> names;
  size_t failed = 0;
  for (const json& scene : scenes) {
    names.insert(scene["scene"].get<std::string>());
    if (scene.value("evaluated", json(false)) != json(true)) ++failed;
  }
  auto count = [](size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::string about = count(names.size(), "scene", "scenes");
  if (!methods.empty()) {
    about += ", " + count(methods.size(), "method", "methods") + " (";
    for (size_t m = 0; m < methods.size(); ++m) {
      about += (m > 0 ? ", " : "") + methods[m];
    }
    about += ")";
  }
  if (failed > 0) about += ", " + std::to_string(failed) + " not evaluated";
  return about;
}

// The table of one method's means, with the fields that have a mean.
SummaryTable MeansTable(const json& means, const std::string& caption,
                        const RunLayout& layout) {
  // `means` must be an object, as value() throws on anything else; SummaryOfDocument tests that
  // before both calls.
  SummaryTable table;
  table.caption = caption;
  for (const SceneBlockName& name : layout.blocks) {
    table.blocks.push_back(BlockDisplayName(name));
    // Added before the block is looked up, so `values` stays in step with `blocks`: a block
    // without means keeps an empty list.
    table.values.emplace_back();
    const json* block = BlockOf(means, name);
    if (!block || !block->is_object()) continue;
    for (const std::string& key : layout.keys) {
      // A null or missing value becomes NaN here, not infinity as in RowOf.
      const json& value = block->value(key, json());
      table.values.back().push_back(
          value.is_number() ? value.get<double>()
                            : std::numeric_limits<double>::quiet_NaN());
    }
  }
  for (const SceneField* field : FieldsOf(layout)) {
    if (field->mean && means.value(field->key, json()).is_number()) {
      table.fields.push_back({field, means[field->key].get<double>()});
    }
  }
  return table;
}

}  // namespace

bool SummaryOfDocument(const json& document, const RunLayout& layout,
                       ResultSummary* summary, std::string* error) {
  std::vector<DocumentRow> rows;
  // The rows themselves are dropped; the call is made for its checks. After it, the scene and
  // method names are known to be strings, which the conversions below and in AboutScenes rely on.
  if (!RowsOfDocument(document, layout, &rows, error)) return false;
  // Replaces the whole of `summary` at the end, so a name must be set after this call, not before.
  ResultSummary made;
  made.keys = layout.keys;
  std::vector<std::string> methods;
  if (document.contains("methods")) {
    for (const json& name : document["methods"]) {
      methods.push_back(name.get<std::string>());
    }
  }
  made.about = AboutScenes(document["scenes"], methods);
  const std::pair<const char*, const char*> kMeans[] = {
      {"weighted_mean", kWeightedMeanName}, {"pooled", kPooledMeanName}};
  for (const auto& [key, name] : kMeans) {
    if (!document.contains(key) || !document[key].is_object()) continue;
    const json& all = document[key];
    // One method's means lie directly under the key, and the caption needs no method name.
    if (methods.empty()) {
      made.tables.push_back(MeansTable(all, name, layout));
      continue;
    }
    for (const std::string& method : methods) {
      if (!all.contains(method) || !all[method].is_object()) continue;
      made.tables.push_back(
          MeansTable(all[method], std::string(name) + ", " + method, layout));
    }
  }
  *summary = made;
  return true;
}
