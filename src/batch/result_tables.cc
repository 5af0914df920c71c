/*
 * Turns a grid of metric values into a LaTeX tabular or a Markdown pipe table. FormatTable checks
 * the decimals, the row names and the grid's shape, and CellTexts then works column by column:
 * MakeCell rounds each value, MarksOf picks the best and second best of the rounded numbers, and
 * CellText adds the format's markup. LatexTable or MarkdownTable joins those finished texts with
 * the escaped names. The checks must come first, because the helpers index rows and columns
 * without testing bounds. The parsers turn format names, file endings and key lists into typed
 * values, leaving their output untouched when they fail.
 */
#include "batch/result_tables.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "batch/escaped_text.h"
#include "io/decimal_text.h"
#include "io/whole_file.h"

namespace {

// The size test must come first: the sizes are unsigned, so for a text shorter than the ending the
// difference would wrap and compare() would throw.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() &&
         text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Needs no size test, since compare() stops at the end of a shorter text, which then just counts
// as unequal.
bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// The key of "BLOCK.KEY"; a block's group and name hold dots, a key none.
std::string KeyOfColumn(const std::string& column) {
  // Without a dot rfind gives npos, and npos + 1 wraps to 0, so the whole name is taken as the
  // key.
  return column.substr(column.rfind('.') + 1);
}

// Decides both the scaling by 100 in MakeCell and the percent sign in the heading, so numbers and
// headings agree only while both ask this function.
bool IsFractionKey(const std::string& key) {
  return key == "coverage" || key == "d1" || StartsWith(key, "bad_") ||
         StartsWith(key, "dense_");
}

// The fixed-point text of a finite value, the same in every locale.
std::string Fixed(double value, int digits) {
  // Room for the longest text FormatTable lets through: a sign, the 309 digits of the largest
  // double, a point and 9 decimals make 320 characters. The result's error code is not looked at,
  // so a higher kMaxTableDigits needs this size checked again.
  char text[400];
  const std::to_chars_result result = std::to_chars(
      text, text + sizeof(text), value, std::chars_format::fixed, digits);
  return std::string(text, result.ptr);
}

// One cell before it is marked: its number as shown, and that number read
// back, which the marks compare, so that two cells that look alike share
// a mark.
struct Cell {
  // False for a method without means. The flags are nested: is_finite is set only with has_value,
  // and shown and shown_value are filled only with is_finite.
  bool has_value = false;
  bool is_finite = false;
  std::string shown;
  double shown_value = 0;
};

Cell MakeCell(const std::vector<double>& row, size_t column, bool is_fraction,
              int digits) {
  Cell cell;
  // An empty row stands for a method without means and has no element to index, so this return
  // must precede row[column].
  if (row.empty()) return cell;
  cell.has_value = true;
  const double value = row[column];
  cell.is_finite = std::isfinite(value);
  if (!cell.is_finite) return cell;
  // Scaling comes before rounding, so `digits` counts decimals of the percentage: 0.12344 with 2
  // digits becomes 12.344 and is shown as 12.34.
  cell.shown = Fixed(is_fraction ? value * 100 : value, digits);
  // With 2 digits, 1.231 and 1.234 both show as 1.23 and read back equal, so neither beats the
  // other on decimals the reader cannot see.
  ReadDecimal(cell.shown, &cell.shown_value);
  return cell;
}

enum class Mark { kNone, kBest, kSecond };

// The marks of one column: the best finite value as shown, and the best
// below it.
std::vector<Mark> MarksOf(const std::vector<Cell>& cells,
                          bool is_higher_better) {
  std::vector<Mark> marks(cells.size(), Mark::kNone);
  std::vector<double> finite;
  for (const Cell& cell : cells) {
    if (cell.is_finite) finite.push_back(cell.shown_value);
  }
  // A lone finite value has nothing to be better than, so the column stays unmarked.
  if (finite.size() < 2) return marks;
  std::sort(finite.begin(), finite.end());
  // After this the best value is at the front whichever direction the key prefers.
  if (is_higher_better) std::reverse(finite.begin(), finite.end());
  const double best = finite[0];
  // The first value that differs from the best, not simply finite[1]: in 1.20, 1.20, 1.35 with
  // lower better, both 1.20 are best and 1.35 is second. When all values tie this is end(), which
  // the loop below tests before dereferencing.
  const auto second =
      std::find_if(finite.begin(), finite.end(),
                   [best](double value) { return value != best; });
  for (size_t r = 0; r < cells.size(); ++r) {
    if (!cells[r].is_finite) continue;
    if (cells[r].shown_value == best) {
      marks[r] = Mark::kBest;
    } else if (second != finite.end() && cells[r].shown_value == *second) {
      marks[r] = Mark::kSecond;
    }
  }
  return marks;
}

// The texts one format writes.
struct TableSyntax {
  const char* infinity;
  const char* no_value;
  const char* bold_open;
  const char* bold_close;
  const char* underline_open;
  const char* underline_close;
};

// The LaTeX specials; < > | too, which the default font encoding would
// print as other glyphs. Other bytes, UTF-8 among them, go as they are.
std::string EscapeLatex(const std::string& text) {
  // Builds a new string in one pass over the input, so the backslashes and braces it adds are not
  // escaped in turn.
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
      case '%':
      case '$':
      case '#':
      case '_':
      case '{':
      case '}':
        escaped += '\\';
        escaped += c;
        break;
      // A backslash before ~ or ^ would make an accent command, so these are written by name. The
      // trailing {} ends the command's name, which keeps a following space or letter intact.
      case '~':
        escaped += "\\textasciitilde{}";
        break;
      case '^':
        escaped += "\\textasciicircum{}";
        break;
      case '\\':
        escaped += "\\textbackslash{}";
        break;
      case '<':
        escaped += "\\textless{}";
        break;
      case '>':
        escaped += "\\textgreater{}";
        break;
      case '|':
        escaped += "\\textbar{}";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// The characters that start inline markup or end a cell; a backslash
// makes each a plain character in CommonMark and its pipe tables.
std::string EscapeMarkdown(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    // An unescaped pipe would open a new column: "a|b" becomes "a\\|b" with one backslash. The &
    // would start an entity such as &amp;, while ~ and $ matter to dialects that read them as
    // strikethrough and math.
    if (std::string("\\`*_[]<>|~&$").find(c) != std::string::npos) {
      escaped += '\\';
    }
    escaped += c;
  }
  return escaped;
}

// Expects a name that is already escaped. The percent sign needs its backslash because a bare one
// starts a comment, which would swallow the rest of the header line.
std::string LatexColumn(const std::string& name, bool is_fraction) {
  return is_fraction ? name + " (\\%)" : name;
}

std::string MarkdownColumn(const std::string& name, bool is_fraction) {
  return is_fraction ? name + " (%)" : name;
}

// Column names are BLOCK.KEY, letters, digits, underscores and dots:
// Markdown shows them as code.
std::string MarkdownCode(const std::string& text) { return "`" + text + "`"; }

// Filled by position in TableSyntax's field order, so a field moved there must move in both tables
// here. The infinity sign needs the dollars because \infty is a math mode command.
const TableSyntax kLatex = {"$\\infty$", "--",           "\\textbf{",
                            "}",         "\\underline{", "}"};
// Markdown has no underline of its own, hence the HTML element.
const TableSyntax kMarkdown = {"∞", "-", "**", "**", "<u>", "</u>"};

std::string CellText(const Cell& cell, Mark mark, const TableSyntax& syntax) {
  // Must be tested before is_finite, which is false for an empty cell too; otherwise a method
  // without means would show infinity.
  if (!cell.has_value) return syntax.no_value;
  if (!cell.is_finite) return syntax.infinity;
  if (mark == Mark::kBest) {
    return syntax.bold_open + cell.shown + syntax.bold_close;
  }
  if (mark == Mark::kSecond) {
    return syntax.underline_open + cell.shown + syntax.underline_close;
  }
  return cell.shown;
}

// Each cell's text, row by row.
std::vector<std::vector<std::string>> CellTexts(const ResultTable& table,
                                                int digits,
                                                const TableSyntax& syntax) {
  // Sized in full up front because marks need a whole column at a time, while the tables are
  // written row by row.
  std::vector<std::vector<std::string>> texts(
      table.rows.size(), std::vector<std::string>(table.columns.size()));
  for (size_t c = 0; c < table.columns.size(); ++c) {
    const std::string key = KeyOfColumn(table.columns[c]);
    std::vector<Cell> cells;
    // One cell per entry of values, empty rows included, so index r means the same method in
    // cells, marks and texts.
    for (const std::vector<double>& row : table.values) {
      cells.push_back(MakeCell(row, c, IsFractionKey(key), digits));
    }
    const std::vector<Mark> marks = MarksOf(cells, IsHigherBetter(key));
    for (size_t r = 0; r < cells.size(); ++r) {
      texts[r][c] = CellText(cells[r], marks[r], syntax);
    }
  }
  return texts;
}

std::string LatexTable(const ResultTable& table,
                       const std::vector<std::vector<std::string>>& cells) {
  // The method names are left-aligned and each value column right-aligned: three columns give
  // "lrrr".
  std::string text = "\\begin{tabular}{l" +
                     std::string(table.columns.size(), 'r') + "}\n\\toprule\n";
  text += "Method";
  for (const std::string& column : table.columns) {
    // The name is escaped before the percent suffix is added; the other way round the suffix's own
    // backslash would be escaped.
    text += " & " + LatexColumn(EscapeLatex(column),
                                IsFractionKey(KeyOfColumn(column)));
  }
  text += " \\\\\n\\midrule\n";
  for (size_t r = 0; r < table.rows.size(); ++r) {
    text += EscapeLatex(table.rows[r]);
    // The cells already carry markup such as \textbf, so only the row name is escaped.
    for (const std::string& cell : cells[r]) text += " & " + cell;
    text += " \\\\\n";
  }
  return text + "\\bottomrule\n\\end{tabular}\n";
}

std::string MarkdownTable(const ResultTable& table,
                          const std::vector<std::vector<std::string>>& cells) {
  std::string text = "| Method |";
  // Grows in the same loop as the header, since a pipe table is recognised only when its delimiter
  // row has as many cells as the header.
  std::string rule = "|:---|";
  for (const std::string& column : table.columns) {
    text += " " +
            MarkdownColumn(MarkdownCode(column),
                           IsFractionKey(KeyOfColumn(column))) +
            " |";
    rule += "---:|";
  }
  text += "\n" + rule + "\n";
  for (size_t r = 0; r < table.rows.size(); ++r) {
    text += "| " + EscapeMarkdown(table.rows[r]) + " |";
    for (const std::string& cell : cells[r]) text += " " + cell + " |";
    text += "\n";
  }
  return text;
}

}  // namespace

bool ParseTableFormat(const std::string& text, TableFormat* format) {
  if (text == "latex") {
    *format = TableFormat::kLatex;
  } else if (text == "markdown") {
    *format = TableFormat::kMarkdown;
  } else {
    return false;
  }
  return true;
}

bool TableFormatOfPath(const std::string& path, TableFormat* format) {
  if (EndsWith(path, ".tex")) return ParseTableFormat("latex", format);
  if (EndsWith(path, ".md")) return ParseTableFormat("markdown", format);
  return false;
}

bool ParseTableKeys(const std::string& text, const RunLayout& layout,
                    std::vector<BlockKey>* keys) {
  // Collected apart from *keys, so a bad item late in the list leaves the caller's keys as they
  // were.
  std::vector<BlockKey> parsed;
  size_t start = 0;
  while (true) {
    // With no comma left, npos is cut down to the text's length, so the last item ends there. In
    // "x.rms,y.d1" the items run from 0 to 5 and from 6 to 10.
    const size_t comma = std::min(text.find(',', start), text.size());
    BlockKey key;
    if (!ParseBlockKey(text.substr(start, comma - start), layout, &key)) {
      return false;
    }
    parsed.push_back(key);
    if (comma == text.size()) break;
    // After a trailing comma start equals the text's size, where substr() still works and yields
    // an empty item for ParseBlockKey.
    start = comma + 1;
  }
  *keys = parsed;
  return true;
}

std::vector<BlockKey> DefaultTableKeys(const RunLayout& layout,
                                       const BlockKey& rank_key) {
  std::vector<BlockKey> keys = {rank_key};
  // The outer loop fixes the column order whatever the layout's order, and a name the layout lacks
  // adds nothing. Ranked by rms, the columns are rms, coverage, avgerr.
  for (const char* name : {"coverage", "avgerr", "rms"}) {
    for (int m = 0; m < static_cast<int>(layout.keys.size()); ++m) {
      if (layout.keys[m] == name && m != rank_key.metric) {
        keys.push_back({rank_key.block, m});
      }
    }
  }
  return keys;
}

std::string TableNameProblem(const std::string& name) {
  // A backslash is escaped on the terminal but is a character like any
  // other here; everything else EscapeControlCharacters would change is not.
  std::string without_backslashes = name;
  without_backslashes.erase(
      std::remove(without_backslashes.begin(), without_backslashes.end(), '\\'),
      without_backslashes.end());
  // A name passes when escaping would leave it unchanged, so the set of refused characters is
  // defined by EscapeControlCharacters alone.
  if (EscapeControlCharacters(without_backslashes) == without_backslashes) {
    return "";
  }
  return "method name \"" + name +
         "\" holds a control or invisible character, or is not valid UTF-8";
}

bool FormatTable(const ResultTable& table, TableFormat format, int digits,
                 std::string* text, std::string* error) {
  // Also keeps Fixed within its buffer.
  if (digits < 0 || digits > kMaxTableDigits) {
    *error = "a table takes 0 to " + std::to_string(kMaxTableDigits) +
             " decimals, not " + std::to_string(digits);
    return false;
  }
  for (const std::string& row : table.rows) {
    *error = TableNameProblem(row);
    if (!error->empty()) return false;
  }
  // A row holds a value per column, or none; the module fills tables too.
  bool is_shaped = table.values.size() == table.rows.size();
  // CellTexts relies on this: row[column] and texts[r] stay in bounds only when rows are full or
  // empty and values has one entry per row name.
  for (const std::vector<double>& row : table.values) {
    is_shaped =
        is_shaped && (row.empty() || row.size() == table.columns.size());
  }
  if (!is_shaped) {
    *error = "a table needs a value per column for each row, or none";
    return false;
  }
  const TableSyntax& syntax =
      format == TableFormat::kLatex ? kLatex : kMarkdown;
  const std::vector<std::vector<std::string>> cells =
      CellTexts(table, digits, syntax);
  *text = format == TableFormat::kLatex ? LatexTable(table, cells)
                                        : MarkdownTable(table, cells);
  return true;
}

bool WriteResultTable(const std::string& path, const ResultTable& table,
                      TableFormat format, int digits, std::string* error) {
  std::string text;
  if (!FormatTable(table, format, digits, &text, error)) return false;
  // FormatTable does not touch error when the table has no rows, so an old message of the caller's
  // could remain and pass for the reason of a failed write.
  error->clear();
  return WriteWholeFile(path, text);
}
