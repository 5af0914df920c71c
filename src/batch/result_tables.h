#ifndef BATCH_RESULT_TABLES_H_
#define BATCH_RESULT_TABLES_H_

#include <string>
#include <vector>

#include "batch/ranking.h"
#include "batch/run_layout.h"

// A paper's table of a run's results: a row per method, a column per block
// and key, in LaTeX or Markdown.

enum class TableFormat { kLatex, kMarkdown };

// Reads "latex" or "markdown".
bool ParseTableFormat(const std::string& text, TableFormat* format);

// The format a file name asks for: ".tex" LaTeX, ".md" Markdown; false for
// any other ending.
bool TableFormatOfPath(const std::string& path, TableFormat* format);

// Reads "BLOCK.KEY,BLOCK.KEY,...", keys of `layout` (see ParseBlockKey);
// false for an empty item or one that names no block and key.
bool ParseTableKeys(const std::string& text, const RunLayout& layout,
                    std::vector<BlockKey>* keys);

// The columns unless told: the ranking key, then coverage, avgerr and rms
// of its block, each once.
std::vector<BlockKey> DefaultTableKeys(const RunLayout& layout,
                                       const BlockKey& rank_key);

// What a table shows, as plain values so that every front end can fill it:
// the column names ("BLOCK.KEY"), the row names (the methods), and per row
// a value per column, or no values at all for a method without means.
struct ResultTable {
  std::vector<std::string> columns;
  std::vector<std::string> rows;
  std::vector<std::vector<double>> values;
};

// The highest number of decimals a table takes.
constexpr int kMaxTableDigits = 9;

// Why a row name cannot go into a table, or "" when it can: a control
// character, one that shows nothing but reorders or hides text (see
// EscapeControlCharacters) or a byte that is not UTF-8 would reach the
// page as it is, so 'method name "NAME" holds a control or invisible
// character, or is not valid UTF-8'.
std::string TableNameProblem(const std::string& name);

// The table as text. Fractions (the keys coverage, bad_*, d1 and dense_*)
// are shown in percent with `digits` decimals, every other value with
// `digits` decimals. In each column the best value as shown is marked
// (bold), and the second best (underlined), ties sharing a mark, when the
// column has two finite values or more; an infinite value is never marked
// (shown as $\infty$ in LaTeX, ∞ in Markdown), and a row without values
// shows "--" in LaTeX, "-" in Markdown. LaTeX: a tabular with booktabs
// rules and the specials of the names escaped; Markdown: a pipe table.
// Returns false with the reason in `error` for a row name of
// TableNameProblem or digits outside 0 to kMaxTableDigits.
bool FormatTable(const ResultTable& table, TableFormat format, int digits,
                 std::string* text, std::string* error);

// Writes the table (FormatTable) as the whole file `path`. Returns false
// when it cannot be made (with the reason in `error`) or written (`error`
// empty).
bool WriteResultTable(const std::string& path, const ResultTable& table,
                      TableFormat format, int digits, std::string* error);

#endif  // BATCH_RESULT_TABLES_H_
