// The HTML writer: every call that takes text or attributes escapes them.

#include "batch/html_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace {

// Holds every character that HTML must escape, and an entity that must not
// survive as one.
const char kHostile[] = "a<b>&amp;\"c'";
// The ampersand of the entity already in the input is escaped again, so a page shows the entity as
// typed instead of decoding it.
const char kEscaped[] = "a&lt;b&gt;&amp;amp;&quot;c&#39;";

// One call and the exact bytes it has to write; `name` only labels a failure.
struct WriterCase {
  const char* name;
  std::function<void(HtmlWriter*)> write;
  std::string expected;
};

TEST(HtmlWriterTest, EscapesTextAndAttributesOfEveryCall) {
  const std::string escaped = kEscaped;
  // The last row is the exception: WriteRawMarkup has to pass kHostile through unchanged.
  const WriterCase cases[] = {
      {"text", [](HtmlWriter* html) { WriteText(html, kHostile); }, escaped},
      {"element text",
       [](HtmlWriter* html) { WriteElement(html, "td", {}, kHostile); },
       "<td>" + escaped + "</td>"},
      {"attribute value",
       [](HtmlWriter* html) {
         OpenElement(html, "a", {{"href", kHostile}, {"id", "x"}});
       },
       "<a href=\"" + escaped + "\" id=\"x\">"},
      {"attribute name",
       [](HtmlWriter* html) {
         // Names go through the same escaping as values, quotes included.
         OpenElement(html, "tr", {{kHostile, "1"}});
       },
       "<tr " + escaped + "=\"1\">"},
      {"bare attribute",
       [](HtmlWriter* html) {
         // The third member of an attribute, when true, writes the name alone, so `selected`
         // appears without an equals sign or quotes.
         WriteElement(html, "option",
                      {{"value", kHostile}, {"selected", "", true}}, kHostile);
       },
       "<option value=\"" + escaped + "\" selected>" + escaped + "</option>"},
      {"empty element",
       [](HtmlWriter* html) {
         WriteEmptyElement(html, "rect", {{"fill", kHostile}});
       },
       "<rect fill=\"" + escaped + "\"/>"},
      {"end tag", [](HtmlWriter* html) { CloseElement(html, "svg"); },
       "</svg>"},
      {"raw markup", [](HtmlWriter* html) { WriteRawMarkup(html, kHostile); },
       kHostile},
  };
  for (const WriterCase& writer_case : cases) {
    SCOPED_TRACE(writer_case.name);
    std::ostringstream out;
    // A new stream for each case keeps earlier output out of the comparison.
    HtmlWriter html{&out};
    writer_case.write(&html);
    EXPECT_EQ(writer_case.expected, out.str());
  }
  // EscapeHtml called directly has to agree with the writer, and text with nothing to escape has
  // to come back as it was.
  EXPECT_EQ(escaped, EscapeHtml(kHostile));
  EXPECT_EQ("plain text, 0.5", EscapeHtml("plain text, 0.5"));
}

}  // namespace
