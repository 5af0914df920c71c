/*
 * Lays results out in two ways. PrintTables and PrintMethodTables write a run to a stream as
 * tab-separated tables, reading scenes and outcomes as parallel lists in which one index means one
 * scene. SummaryText and SummaryHtml build a string from a ResultSummary instead; both take their
 * cells from BlockTableCells, so the text and the HTML show the same numbers. Scene, method and
 * block names have their control characters escaped on the way, so that a tab or a line end in a
 * name does not break up its row.
 */
#include "batch/text_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "batch/escaped_text.h"
#include "batch/html_writer.h"
#include "batch/scene_fields.h"

namespace {

// The line under a table whose mean leaves out scenes without a pixel in
// its block, with their number; nothing when none is left out.
void PrintLeftOutNote(const WeightedMeans& means, size_t block,
                      std::ostream& out) {
  // Both counts cover only evaluated scenes with a weight above 0, so the difference is never
  // negative. With 5 such scenes, 4 of them with pixels in this block, the note speaks of "1
  // scene".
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
    // A scene that failed gets no row, as it has no values to show.
    if (outcomes[i].is_evaluated) {
      print_row(scenes[i].name, outcomes[i].blocks[block]);
    }
  }
  // has_means is tested first because without means there are no blocks to index. A block's means
  // are empty when no weighted scene has a pixel in it; the row is then dropped, while the note
  // below still gives the number left out.
  if (means.has_means && !means.blocks[block].empty()) {
    print_row(kWeightedMeanName, means.blocks[block]);
  }
  if (pooled.has_means && !pooled.blocks[block].empty()) {
    print_row(kPooledMeanName, pooled.blocks[block]);
  }
  if (means.has_means) PrintLeftOutNote(means, block, out);
  out << std::endl;
}

// A field's value as the tables show it: a whole number as one.
void PrintField(const SceneField& field, double value, std::ostream& out) {
  out << '\t';
  if (field.is_whole) {
    // As a double, 1234567 would come out as 1.23457e+06 in the stream's default format; as an
    // integer it keeps all its digits.
    out << static_cast<int64_t>(value);
  } else {
    out << value;
  }
}

// The fields of a scene beyond its blocks, as "Scenes:"; the weighted mean
// of a field whose mean says nothing (a scale) is "-".
void PrintFieldTable(const RunLayout& layout,
                     const std::vector<BatchScene>& scenes,
                     const std::vector<SceneOutcome>& outcomes,
                     const WeightedMeans& means, std::ostream& out) {
  const std::vector<const SceneField*> fields = FieldsOf(layout);
  out << "Scenes:" << std::endl << "scene";
  for (const SceneField* field : fields) out << '\t' << field->key;
  out << std::endl;
  for (size_t i = 0; i < scenes.size(); ++i) {
    if (!outcomes[i].is_evaluated) continue;
    out << EscapeControlCharacters(scenes[i].name);
    // The values must come in the order of FieldsOf, which wrote the header, since nothing but
    // their position ties them to a column.
    for (const FieldValue& field : FieldValuesOf(layout, outcomes[i])) {
      PrintField(*field.field, field.value, out);
    }
    out << std::endl;
  }
  if (means.has_means) {
    out << kWeightedMeanName;
    for (const SceneField* field : fields) {
      // `mean` is a pointer to a member of WeightedMeans, null for a field without a mean. The "-"
      // keeps the later columns in place.
      if (field->mean) {
        PrintField(*field, means.*field->mean, out);
      } else {
        out << "\t-";
      }
    }
    out << std::endl;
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
  // Without this test a layout with no further fields would get a "Scenes:" table of bare names.
  if (!FieldsOf(layout).empty()) {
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

namespace {

// A value as disparity-eval prints it: the stream's default format.
std::string ShortNumber(double value) {
  // A stream of its own, so that no format set on another stream affects the number.
  std::ostringstream text;
  text << value;
  return text.str();
}

// The table's cells, the header row first.
std::vector<std::vector<std::string>> BlockTableCells(
    const MetricKeys& keys, const SummaryTable& table) {
  // Each row gets one cell more than there are keys, whatever its values hold, and BlockTableText
  // and BlockTableHtml rely on this when they index columns.
  std::vector<std::vector<std::string>> cells(1, {"block"});
  for (const std::string& key : keys) cells[0].push_back(key);
  for (size_t b = 0; b < table.blocks.size(); ++b) {
    const MetricValues& values = table.values[b];
    std::vector<std::string> row = {EscapeControlCharacters(table.blocks[b])};
    for (size_t k = 0; k < keys.size(); ++k) {
      // Values may be fewer than the keys: with three keys, a block with an empty list gets three
      // blank cells, which differ from the "-" of a NaN.
      if (k >= values.size()) {
        row.push_back("");
      } else {
        row.push_back(std::isnan(values[k]) ? "-" : ShortNumber(values[k]));
      }
    }
    cells.push_back(row);
  }
  return cells;
}

std::string BlockTableText(const MetricKeys& keys, const SummaryTable& table) {
  const std::vector<std::vector<std::string>> cells =
      BlockTableCells(keys, table);
  // A column is as wide as its longest cell, header included, so the subtraction for the padding
  // below cannot go under 0. For the rows "block", "bad" and "All", "12.5" the widths are 5 and 4,
  // which gives "block   bad" and "All    12.5".
  std::vector<size_t> widths(cells[0].size(), 0);
  for (const std::vector<std::string>& row : cells) {
    for (size_t c = 0; c < row.size(); ++c) {
      widths[c] = std::max(widths[c], row[c].size());
    }
  }
  std::string text;
  for (const std::vector<std::string>& row : cells) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      if (c > 0) line += "  ";
      // Names to the left, numbers to the right.
      const std::string pad(widths[c] - row[c].size(), ' ');
      line += c == 0 ? row[c] + pad : pad + row[c];
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // Blank cells at the end of a row would leave only padding, which is why the line is trimmed
    // before it is added.
    text += line + "\n";
  }
  return text;
}

std::string BlockTableHtml(const MetricKeys& keys, const SummaryTable& table) {
  const std::vector<std::vector<std::string>> cells =
      BlockTableCells(keys, table);
  std::string html = "<table>\n<thead><tr>";
  for (const std::string& cell : cells[0]) {
    html += "<th>" + EscapeHtml(cell) + "</th>";
  }
  html += "</tr></thead>\n<tbody>\n";
  // Row 0 is the header, already written in the thead.
  for (size_t r = 1; r < cells.size(); ++r) {
    html += "<tr><th>" + EscapeHtml(cells[r][0]) + "</th>";
    for (size_t c = 1; c < cells[r].size(); ++c) {
      // Not escaped, unlike the names: a value cell is a formatted number, "-" or blank, with
      // nothing that HTML would read as markup.
      html += "<td>" + cells[r][c] + "</td>";
    }
    html += "</tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

// "scale=2, density=0.964828", or "" without fields.
std::string FieldsText(const std::vector<FieldValue>& fields) {
  std::string text;
  for (const FieldValue& field : fields) {
    // The separator goes before each field but the first, so none trails and an empty list gives
    // "", which the callers take as no line at all.
    if (!text.empty()) text += ", ";
    text += std::string(field.field->key) + "=" + ShortNumber(field.value);
  }
  return text;
}

}  // namespace

std::string SummaryText(const ResultSummary& summary) {
  std::string text = EscapeControlCharacters(summary.name) + ":";
  if (!summary.about.empty()) {
    text += " " + EscapeControlCharacters(summary.about);
  }
  text += "\n";
  for (const SummaryTable& table : summary.tables) {
    if (!table.caption.empty()) {
      text += EscapeControlCharacters(table.caption) + ":\n";
    }
    text += BlockTableText(summary.keys, table);
    const std::string fields = FieldsText(table.fields);
    if (!fields.empty()) text += fields + "\n";
  }
  // Every path above ends the text with a line end, if only the one after the heading, so there is
  // always one to remove.
  text.pop_back();
  return text;
}

std::string SummaryHtml(const ResultSummary& summary) {
  std::string html;
  if (!summary.about.empty()) {
    html += "<p>" + EscapeHtml(summary.about) + "</p>\n";
  }
  for (const SummaryTable& table : summary.tables) {
    if (!table.caption.empty()) {
      html += "<p>" + EscapeHtml(table.caption) + "</p>\n";
    }
    html += BlockTableHtml(summary.keys, table);
    const std::string fields = FieldsText(table.fields);
    // The fields' text is built plain and escaped here as a whole, because SummaryText uses the
    // same string without HTML escapes.
    if (!fields.empty()) html += "<p>" + EscapeHtml(fields) + "</p>\n";
  }
  return html;
}
