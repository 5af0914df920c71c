#ifndef BATCH_HTML_WRITER_H_
#define BATCH_HTML_WRITER_H_

#include <ostream>
#include <string>
#include <vector>

// The stream a page is written to. Text and attributes reach it only
// through the calls below, which escape them all, constants included, so
// that no caller can forget; WriteRawMarkup is the one way around that.
struct HtmlWriter {
  std::ostream* out = nullptr;
};

// One attribute of a start tag: NAME="VALUE", both escaped. A bare one (an
// HTML boolean attribute such as "selected") is its name alone.
struct HtmlAttribute {
  std::string name;
  std::string value;
  bool is_bare = false;
};

using HtmlAttributes = std::vector<HtmlAttribute>;

// Writes `text` with & < > " and ' escaped.
void WriteText(HtmlWriter* html, const std::string& text);

// Writes the start tag <TAG NAME="VALUE" ...>. `tag` is an element name
// of the page's own.
void OpenElement(HtmlWriter* html, const char* tag,
                 const HtmlAttributes& attributes = {});

// Writes the end tag </TAG>.
void CloseElement(HtmlWriter* html, const char* tag);

// Writes the start tag, `text` escaped, and the end tag.
void WriteElement(HtmlWriter* html, const char* tag,
                  const HtmlAttributes& attributes, const std::string& text);

// Writes the self-closing tag <TAG NAME="VALUE" .../> of an SVG element
// without content.
void WriteEmptyElement(HtmlWriter* html, const char* tag,
                       const HtmlAttributes& attributes);

// Writes `markup` as it is: for the page's fixed markup without text or
// attributes (the doctype, end tags, <br>, an entity) and the embedded
// style sheet and script; never for text from outside.
void WriteRawMarkup(HtmlWriter* html, const char* markup);

// `text` with & < > " and ' escaped, for HTML text and attribute values.
std::string EscapeHtml(const std::string& text);

#endif  // BATCH_HTML_WRITER_H_
