#include "batch/text_tables.h"

#include <sstream>

#include "batch/escaped_text.h"

namespace {

// The line under a table whose mean leaves out scenes without a pixel in
// its block, with their number; nothing when none is left out.
void PrintLeftOutNote(const WeightedMeans& means, size_t block,
                      std::ostream& out) {
  const size_t left_out = means.scene_count - means.block_scenes[block];
  if (left_out == 0) return;
  out << "Note: the weighted mean leaves out " << left_out
      << (left_out == 1 ? " scene" : " scenes")
      << " without a pixel in this block." << std::endl;
}

void PrintBlockTable(size_t block, const RunLayout& layout,
                     const std::vector<BatchScene>& scenes,
                     const std::vector<SceneOutcome>& outcomes,
                     const WeightedMeans& means, const PooledMeans& pooled,
                     std::ostream& out) {
  out << layout.blocks[block].heading << ':' << std::endl;
  out << "scene";
  for (const std::string& key : layout.keys) out << '\t' << key;
  out << std::endl;
  auto print_row = [&out](const std::string& name, const MetricValues& values) {
    out << EscapeControlCharacters(name);
    for (const double value : values) out << '\t' << value;
    out << std::endl;
  };
  for (size_t i = 0; i < scenes.size(); ++i) {
    if (outcomes[i].is_evaluated) {
      print_row(scenes[i].name, outcomes[i].blocks[block]);
    }
  }
  if (means.has_means && !means.blocks[block].empty()) {
    print_row(kWeightedMeanName, means.blocks[block]);
  }
  if (pooled.has_means && !pooled.blocks[block].empty()) {
    print_row(kPooledMeanName, pooled.blocks[block]);
  }
  if (means.has_means) PrintLeftOutNote(means, block, out);
  out << std::endl;
}

// The fields of a scene beyond its blocks, as "Scenes:"; the weighted mean
// of a scale says nothing, so it is "-".
void PrintFieldTable(const RunLayout& layout,
                     const std::vector<BatchScene>& scenes,
                     const std::vector<SceneOutcome>& outcomes,
                     const WeightedMeans& means, std::ostream& out) {
  out << "Scenes:" << std::endl << "scene";
  if (layout.has_scale) out << "\tscale";
  if (layout.has_density) out << "\tdensity";
  if (layout.has_time) out << "\ttime\ttime_per_mp";
  out << std::endl;
  auto print_row = [&](const std::string& name, const std::string& scale,
                       double density, double time, double time_per_mp) {
    out << EscapeControlCharacters(name);
    if (layout.has_scale) out << '\t' << scale;
    if (layout.has_density) out << '\t' << density;
    if (layout.has_time) out << '\t' << time << '\t' << time_per_mp;
    out << std::endl;
  };
  for (size_t i = 0; i < scenes.size(); ++i) {
    const SceneOutcome& o = outcomes[i];
    if (!o.is_evaluated) continue;
    print_row(scenes[i].name, std::to_string(o.scale), o.density, o.time,
              o.time_per_mp);
  }
  if (means.has_means) {
    print_row(kWeightedMeanName, "-", means.density, means.time,
              means.time_per_mp);
  }
  out << std::endl;
}

}  // namespace

void PrintTables(const std::vector<BatchScene>& scenes,
                 const std::vector<SceneOutcome>& outcomes,
                 const WeightedMeans& means, const PooledMeans& pooled,
                 const RunLayout& layout, std::ostream& out) {
  for (size_t b = 0; b < layout.blocks.size(); ++b) {
    PrintBlockTable(b, layout, scenes, outcomes, means, pooled, out);
  }
  if (HasSceneFields(layout)) {
    PrintFieldTable(layout, scenes, outcomes, means, out);
  }
}

void PrintMethodTables(const std::vector<MethodRun>& methods,
                       const RunLayout& layout, std::ostream& out) {
  for (const MethodRun& method : methods) {
    out << "Method " << EscapeControlCharacters(method.name) << ":"
        << std::endl;
    PrintTables(method.scenes, method.outcomes, method.means, method.pooled,
                layout, out);
  }
}
