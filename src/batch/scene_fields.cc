#include "batch/scene_fields.h"

const std::vector<SceneField>& SceneFields() {
  // Never destroyed, so a thread still at work at exit may read it.
  static const std::vector<SceneField>* const fields =
      new std::vector<SceneField>{
          // The factor the reconstruction was enlarged by: 1, 2 or 4.
          {"scale",
           [](const RunLayout& layout) { return layout.scales_reconstruction; },
           [](const SceneOutcome& outcome) {
             return static_cast<double>(outcome.scale);
           },
           true, nullptr, BetterValue::kNeither},
          // The share of pixels the method estimated, before its holes were
          // filled.
          {"density",
           [](const RunLayout& layout) { return layout.fills_holes; },
           [](const SceneOutcome& outcome) { return outcome.density; }, false,
           &WeightedMeans::density, BetterValue::kHigher},
          // The run time in seconds, and per million ground-truth pixels.
          {"time", [](const RunLayout& layout) { return layout.has_time; },
           [](const SceneOutcome& outcome) { return outcome.time; }, false,
           &WeightedMeans::time, BetterValue::kLower},
          {"time_per_mp",
           [](const RunLayout& layout) { return layout.has_time; },
           [](const SceneOutcome& outcome) { return outcome.time_per_mp; },
           false, &WeightedMeans::time_per_mp, BetterValue::kLower},
      };
  return *fields;
}

std::vector<const SceneField*> FieldsOf(const RunLayout& layout) {
  std::vector<const SceneField*> fields;
  for (const SceneField& field : SceneFields()) {
    if (field.is_in(layout)) fields.push_back(&field);
  }
  return fields;
}

std::vector<FieldValue> FieldValuesOf(const RunLayout& layout,
                                      const SceneOutcome& outcome) {
  std::vector<FieldValue> values;
  for (const SceneField* field : FieldsOf(layout)) {
    values.push_back({field, field->value_of(outcome)});
  }
  return values;
}

std::vector<FieldValue> MeanFieldValuesOf(const RunLayout& layout,
                                          const WeightedMeans& means) {
  std::vector<FieldValue> values;
  for (const SceneField* field : FieldsOf(layout)) {
    if (field->mean) values.push_back({field, means.*field->mean});
  }
  return values;
}
