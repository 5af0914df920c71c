// Paper tables: percentages and decimals, the marks of the best and second
// values (ties, infinity, too few values), escaping of names in both
// formats, the refused names, and the keys and formats asked for.

#include "batch/result_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::string Format(const ResultTable& table, TableFormat format,
                   int digits = 2) {
  std::string text;
  std::string error;
  // A refused table fails the calling test with its reason, and the text returned is then empty.
  EXPECT_TRUE(FormatTable(table, format, digits, &text, &error)) << error;
  return text;
}

// Three methods, the third without means.
ResultTable ThreeMethods() {
  ResultTable table;
  // Lower is better for the first and the last column, higher for coverage, so the marks must not
  // follow the size of the number alone.
  table.columns = {"non_occluded.bad_2_0", "all.coverage", "all.avgerr"};
  table.rows = {"ours", "sgm_v2", "failed"};
  // The empty row stands for a method without means; it is shown with a placeholder in each
  // column.
  table.values = {{0.0123, 0.9, 0.5}, {0.0456, 0.95, kInfinity}, {}};
  return table;
}

// The first two columns are fractions shown in percent: 0.0123 becomes 1.23. In the last column
// only one value is finite, so 0.50 has nothing to be better than and stays unmarked.
TEST(FormatTableTest, WritesLatexWithBooktabsAndMarks) {
  EXPECT_EQ(
      "\\begin{tabular}{lrrr}\n"
      "\\toprule\n"
      "Method & non\\_occluded.bad\\_2\\_0 (\\%) & all.coverage (\\%) & "
      "all.avgerr \\\\\n"
      "\\midrule\n"
      "ours & \\textbf{1.23} & \\underline{90.00} & 0.50 \\\\\n"
      "sgm\\_v2 & \\underline{4.56} & \\textbf{95.00} & $\\infty$ \\\\\n"
      "failed & -- & -- & -- \\\\\n"
      "\\bottomrule\n"
      "\\end{tabular}\n",
      Format(ThreeMethods(), TableFormat::kLatex));
}

// The same table with the other format's marks: bold for the best, a <u> element for the second
// and a single dash for no value. The keys stand in code spans, where underscores need no escape,
// unlike in the method names.
TEST(FormatTableTest, WritesAMarkdownPipeTable) {
  EXPECT_EQ(
      "| Method | `non_occluded.bad_2_0` (%) | `all.coverage` (%) | "
      "`all.avgerr` |\n"
      "|:---|---:|---:|---:|\n"
      "| ours | **1.23** | <u>90.00</u> | 0.50 |\n"
      "| sgm\\_v2 | <u>4.56</u> | **95.00** | ∞ |\n"
      "| failed | - | - | - |\n",
      Format(ThreeMethods(), TableFormat::kMarkdown));
}

TEST(FormatTableTest, MarksTheValuesAsShown) {
  struct Case {
    const char* name;
    std::vector<double> column;  // lower is better (avgerr)
    int digits;
    std::vector<std::string> cells;
  };
  // Marks compare the rounded texts, not the stored doubles: 0.501 and 0.504 both show as 0.50 and
  // share the best, but with three decimals they take best and second. A tie for best does not use
  // up the second mark, so 0.75 still gets it. Infinity is left out of the comparison, and a
  // column with a single finite value has no marks at all.
  const Case kCases[] = {
      {"ties share the best",
       {0.5, 0.5, 0.75},
       2,
       {"**0.50**", "**0.50**", "<u>0.75</u>"}},
      {"ties share the second",
       {0.25, 0.5, 0.5},
       2,
       {"**0.25**", "<u>0.50</u>", "<u>0.50</u>"}},
      {"equal when rounded",
       {0.501, 0.504, 0.6},
       2,
       {"**0.50**", "**0.50**", "<u>0.60</u>"}},
      {"apart with more decimals",
       {0.501, 0.504, 0.6},
       3,
       {"**0.501**", "<u>0.504</u>", "0.600"}},
      {"all equal", {1, 1, 1}, 0, {"**1**", "**1**", "**1**"}},
      {"infinity is never best",
       {kInfinity, kInfinity, 2},
       1,
       {"∞", "∞", "2.0"}},
      {"one finite value", {kInfinity, 3, kInfinity}, 1, {"∞", "3.0", "∞"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ResultTable table;
    table.columns = {"all.avgerr"};
    table.rows = {"a", "b", "c"};
    // The table has one column, so each value becomes a row of its own.
    for (const double value : c.column) table.values.push_back({value});
    std::string expected = "| Method | `all.avgerr` |\n|:---|---:|\n";
    for (size_t r = 0; r < table.rows.size(); ++r) {
      expected += "| " + table.rows[r] + " | " + c.cells[r] + " |\n";
    }
    EXPECT_EQ(expected, Format(table, TableFormat::kMarkdown, c.digits));
  }
}

// The key decides the scale: 0.123456 shows as 12.3456 under bad_0_5 but as 0.1235 under rms. The
// d1 and dense keys are fractions too, while a99_9 is printed as it is.
TEST(FormatTableTest, ShowsFractionsInPercent) {
  ResultTable table;
  table.columns = {"all.bad_0_5", "filled.all.d1", "all.dense_1_0", "all.rms",
                   "all.a99_9"};
  table.rows = {"a"};
  table.values = {{0.123456, 0.5, 1, 0.123456, 12.3456}};
  const std::string row =
      "a & 12.3456 & 50.0000 & 100.0000 & 0.1235 & 12.3456 \\\\\n";
  const std::string latex = Format(table, TableFormat::kLatex, 4);
  // Skips the header, so that only the row of values is compared.
  const size_t body = latex.find("\\midrule\n") + std::strlen("\\midrule\n");
  EXPECT_EQ(row, latex.substr(body, row.size()));
}

TEST(FormatTableTest, EscapesTheSpecialsOfEachFormat) {
  struct Case {
    const char* name;
    TableFormat format;
    std::string row;
    std::string shown;
  };
  // The LaTeX commands end in {} so that they do not swallow a space or run into a letter that
  // follows. The UTF-8 name has to come through unchanged, and so does punctuation that means
  // nothing inside a Markdown cell.
  const Case kCases[] = {
      {"latex specials", TableFormat::kLatex, "a&b%c$d#e_f{g}h",
       "a\\&b\\%c\\$d\\#e\\_f\\{g\\}h"},
      {"latex accents and backslash", TableFormat::kLatex, "~^\\",
       "\\textasciitilde{}\\textasciicircum{}\\textbackslash{}"},
      {"latex glyphs of other encodings", TableFormat::kLatex, "<|>",
       "\\textless{}\\textbar{}\\textgreater{}"},
      {"latex UTF-8", TableFormat::kLatex, "Müller-π", "Müller-π"},
      {"markdown markup", TableFormat::kMarkdown, "*a*_b_`c`[d]<e>|f~g&h$i\\",
       "\\*a\\*\\_b\\_\\`c\\`\\[d\\]\\<e\\>\\|f\\~g\\&h\\$i\\\\"},
      {"markdown plain punctuation", TableFormat::kMarkdown, "a.b-c+d(e)!#",
       "a.b-c+d(e)!#"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ResultTable table;
    table.columns = {"all.rms"};
    table.rows = {c.row};
    table.values = {{1}};
    const std::string text = Format(table, c.format);
    // A lone value gets no mark and rms is no percentage, so the cell reads 1.00 in both formats.
    const std::string line = c.format == TableFormat::kLatex
                                 ? c.shown + " & 1.00 \\\\\n"
                                 : "| " + c.shown + " | 1.00 |\n";
    EXPECT_NE(std::string::npos, text.find(line)) << text;
  }
}

TEST(FormatTableTest, RefusesWhatATableCannotShow) {
  struct Case {
    const char* name;
    std::string row;
    int digits;
    std::string error;
  };
  // The name is repeated in the message byte for byte, control characters included.
  auto refused = [](const std::string& name) {
    return "method name \"" + name +
           "\" holds a control or invisible character, or is not valid UTF-8";
  };
  // The literals with U+202E are split before the "b", which would otherwise be read as a further
  // digit of the hex escape.
  const Case kCases[] = {
      {"a tab", "a\tb", 2, refused("a\tb")},
      {"an escape", "a\x1b[31m", 2, refused("a\x1b[31m")},
      {"a C1 control", "a\xc2\x9b", 2, refused("a\xc2\x9b")},
      // U+202E, which would show the rest of the name reversed.
      {"a reordering character",
       "a\xe2\x80\xae"
       "b",
       2,
       refused("a\xe2\x80\xae"
               "b")},
      {"not UTF-8", "a\xff", 2, refused("a\xff")},
      {"too many decimals", "a", 10, "a table takes 0 to 9 decimals, not 10"},
      {"negative decimals", "a", -1, "a table takes 0 to 9 decimals, not -1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ResultTable table;
    table.columns = {"all.rms"};
    table.rows = {c.row};
    table.values = {{1}};
    std::string text = "untouched";
    std::string error;
    EXPECT_FALSE(
        FormatTable(table, TableFormat::kLatex, c.digits, &text, &error));
    EXPECT_EQ(c.error, error);
    // A refusal leaves the caller's text as it was, with no half-written table in it.
    EXPECT_EQ("untouched", text);
  }
  // One value for two columns is refused; a row with no values at all is allowed, as for a method
  // without means.
  ResultTable ragged;
  ragged.columns = {"all.rms", "all.avgerr"};
  ragged.rows = {"a"};
  ragged.values = {{1}};
  std::string text;
  std::string error;
  EXPECT_FALSE(FormatTable(ragged, TableFormat::kMarkdown, 2, &text, &error));
  EXPECT_EQ("a table needs a value per column for each row, or none", error);
  // A backslash is no obstacle in a name, since both formats can escape it.
  EXPECT_EQ("", TableNameProblem("back\\slash"));
}

TEST(ParseTableKeysTest, ReadsKeysOfTheLayout) {
  std::vector<BlockKey> keys;
  // The keys keep the order asked for, and a key named twice gives two columns.
  ASSERT_TRUE(ParseTableKeys("all.rms,non_occluded.coverage,all.rms",
                             DefaultLayout(), &keys));
  ASSERT_EQ(3u, keys.size());
  EXPECT_EQ("all.rms", BlockKeyName(keys[0], DefaultLayout()));
  EXPECT_EQ("non_occluded.coverage", BlockKeyName(keys[1], DefaultLayout()));
  // A stray comma leaves an empty item, which is refused at either end and in the middle. A key
  // also needs its block, must be in this layout, and is parted from the next by a comma, not a
  // space.
  for (const char* text : {"", "all.rms,", ",all.rms", "all.rms,,all.avgerr",
                           "rms", "all.d1", "all.rms all.avgerr"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseTableKeys(text, DefaultLayout(), &keys));
  }
}

TEST(DefaultTableKeysTest, TakesTheRankingKeyThenItsBlocksSummary) {
  const RunLayout& layout = DefaultLayout();
  std::vector<std::string> names;
  // {0, 3} is non_occluded.bad_2_0. The coverage, avgerr and rms of the same block follow it.
  for (const BlockKey& key : DefaultTableKeys(layout, {0, 3})) {
    names.push_back(BlockKeyName(key, layout));
  }
  EXPECT_EQ(
      std::vector<std::string>({"non_occluded.bad_2_0", "non_occluded.coverage",
                                "non_occluded.avgerr", "non_occluded.rms"}),
      names);
  names.clear();
  // {1, 6} is all.rms, itself one of the summary keys: it moves to the front and is not repeated,
  // which leaves three columns.
  for (const BlockKey& key : DefaultTableKeys(layout, {1, 6})) {
    names.push_back(BlockKeyName(key, layout));
  }
  EXPECT_EQ(std::vector<std::string>({"all.rms", "all.coverage", "all.avgerr"}),
            names);
}

TEST(TableFormatOfPathTest, TakesTheFormatFromTheEnding) {
  // Starts as the other format, so that the first check shows the value was written.
  TableFormat format = TableFormat::kMarkdown;
  EXPECT_TRUE(TableFormatOfPath("out/table.tex", &format));
  EXPECT_EQ(TableFormat::kLatex, format);
  EXPECT_TRUE(TableFormatOfPath("README.md", &format));
  EXPECT_EQ(TableFormat::kMarkdown, format);
  // The ending must be in lower case, include its dot and be the last one: "tex" alone and
  // "table.md.bak" have no format.
  for (const char* path : {"table.TEX", "table.txt", "tex", "table.md.bak"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(TableFormatOfPath(path, &format));
  }
}

}  // namespace
