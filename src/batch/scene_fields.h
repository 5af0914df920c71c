#ifndef BATCH_SCENE_FIELDS_H_
#define BATCH_SCENE_FIELDS_H_

#include <vector>

#include "batch/batch_run.h"
#include "batch/run_layout.h"
#include "batch/weighted_means.h"

// Which value of a field is the better one, for the report's marks.
enum class BetterValue { kNeither, kHigher, kLower };

// A field of a scene beyond its blocks, as every output gives it: the
// text tables, the CSV, the JSON, the report's data and the Python module
// all read the fields from SceneFields(), and a region may not take a key
// of one as its name.
struct SceneField {
  const char* key;
  // Whether the layout of a run has the field.
  bool (*is_in)(const RunLayout& layout);
  // Its value in a scene's outcome; a whole number is written as one.
  double (*value_of)(const SceneOutcome& outcome);
  bool is_whole;
  // The member of WeightedMeans that holds its weighted mean, or null when
  // a mean of it says nothing (as of a scale), which the outputs leave out
  // or show as "-".
  double WeightedMeans::*mean;
  BetterValue better;
};

// Every field, in the order the outputs give them.
const std::vector<SceneField>& SceneFields();

// The fields of `layout`, in the order of SceneFields().
std::vector<const SceneField*> FieldsOf(const RunLayout& layout);

// A field and its value, as the outputs write it.
struct FieldValue {
  const SceneField* field;
  double value;
};

// The values of the fields of `layout` in `outcome`, in their order.
std::vector<FieldValue> FieldValuesOf(const RunLayout& layout,
                                      const SceneOutcome& outcome);

// The weighted means of the fields of `layout` that have one.
std::vector<FieldValue> MeanFieldValuesOf(const RunLayout& layout,
                                          const WeightedMeans& means);

#endif  // BATCH_SCENE_FIELDS_H_
