// The HTML report, written in the process: where the names and messages of
// the scenes appear, always escaped, and the embedded style sheet and
// script.

#include "batch/html_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/weighted_means.h"
#include "util/file_util.h"
#include "visualization/scene_images.h"

namespace {

// A name with every character that HTML must escape, and no slash.
const char kOddName[] = "<i>odd & 'name'\"";

// Where a text from outside appears on the page, in each of its forms.
struct OddText {
  const char* text;
  const char* marker;  // a word of the text found nowhere else on the page
  const char* escaped;
  size_t escaped_count;
  const char* encoded;  // percent-encoded, in links
  size_t encoded_count;
};

size_t CountOf(const std::string& page, const std::string& part) {
  size_t count = 0;
  for (size_t at = page.find(part); at != std::string::npos;
       at = page.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(WriteHtmlReportTest, EscapesNamesAndMessagesWhereverTheyAppear) {
  // The failed name holds an entity that must not survive as one.
  const char kFailedName[] = "&lt;<b>lost\" & 'x'>";
  const char kMessage[] = "<script>alert('x & \"y\"')</script>";
  std::vector<BatchScene> scenes(2);
  scenes[0].name = kOddName;
  scenes[1].name = kFailedName;
  std::vector<SceneOutcome> outcomes(2);
  outcomes[0].is_evaluated = true;
  outcomes[0].highest_truth = 1;
  outcomes[1].messages = {kMessage, "second"};
  ScratchDirectory scratch;
  ASSERT_TRUE(WriteHtmlReport(scratch.path(), scenes, outcomes,
                              ComputeWeightedMeans(scenes, outcomes)));
  const std::string page = ReadFile(scratch.File("index.html"));

  // The evaluated name: its row's data-scene, its link and its heading;
  // percent-encoded in the threshold choice's data-folder and in the link
  // and source of its five figures.
  const OddText kTexts[] = {
      {kOddName, "odd", "&lt;i&gt;odd &amp; &#39;name&#39;&quot;", 3,
       "%3Ci%3Eodd%20%26%20%27name%27%22", 1 + 5 * 2},
      {kFailedName, "lost", "&amp;lt;&lt;b&gt;lost&quot; &amp; &#39;x&#39;&gt;",
       2, "", 0},
      {kMessage, "alert",
       "failed: &lt;script&gt;alert(&#39;x &amp; &quot;y&quot;&#39;)&lt;/"
       "script&gt; second</td>",
       1, "", 0},
  };
  for (const OddText& odd : kTexts) {
    SCOPED_TRACE(odd.marker);
    EXPECT_EQ(std::string::npos, page.find(odd.text));
    EXPECT_EQ(odd.escaped_count, CountOf(page, odd.escaped));
    if (odd.encoded_count > 0) {
      EXPECT_EQ(odd.encoded_count, CountOf(page, odd.encoded));
    }
    EXPECT_EQ(odd.escaped_count + odd.encoded_count, CountOf(page, odd.marker));
  }
  const std::string name = kTexts[0].escaped;
  const std::string failed_name = kTexts[1].escaped;
  for (const std::string& place :
       {"data-scene=\"" + name + "\"", ">" + name + "</a>",
        "<h2>" + name + "</h2>", "data-scene=\"" + failed_name + "\"",
        "<td>" + failed_name + "</td>"}) {
    EXPECT_EQ(1u, CountOf(page, place)) << place;
  }
  const std::string folder = kTexts[0].encoded;
  EXPECT_EQ(1u, CountOf(page, "data-folder=\"" + folder + "\""));
  EXPECT_EQ(5u, CountOf(page, "<a href=\"" + folder + "/"));
  EXPECT_EQ(5u, CountOf(page, "<img src=\"" + folder + "/"));
}

TEST(WriteHtmlReportTest, EmbedsTheStyleSheetAndScriptFiles) {
  const std::string source = std::string(DISPARITY_EVAL_SOURCE_DIR) + "/src/";
  const std::string style = ReadFile(source + "batch/report.css");
  const std::string script = ReadFile(source + "batch/report.js");
  ASSERT_FALSE(style.empty());
  ASSERT_FALSE(script.empty());
  ScratchDirectory scratch;
  ASSERT_TRUE(WriteHtmlReport(scratch.path(), {}, {}, WeightedMeans()));
  const std::string page = ReadFile(scratch.File("index.html"));
  EXPECT_EQ(1u, CountOf(page, "<style>\n" + style + "</style>"));
  EXPECT_EQ(1u, CountOf(page, "<script>\n" + script + "</script>"));
  // The script names no image file; the page hands it the table's names.
  for (const SceneImageEntry& entry : kSceneImages) {
    EXPECT_EQ(std::string::npos, script.find(entry.file_name))
        << entry.file_name;
  }
  EXPECT_EQ(std::string::npos, script.find(".png"));
}

}  // namespace
