/*
 * Turns tags, attributes and text into markup that goes straight to the caller's stream. Both
 * kinds of start tag share WriteStartTag, which stops before the closing bracket so that each
 * caller can end the tag its own way. Nothing records which elements are open, so callers must
 * close them in reverse order themselves.
 */
#include "batch/html_writer.h"

namespace {

// Escaping names as well keeps a name built from data (data-KEY) from
// opening markup; the page's own names have nothing to escape.
void WriteStartTag(HtmlWriter* html, const char* tag,
                   const HtmlAttributes& attributes) {
  *html->out << '<' << tag;
  for (const HtmlAttribute& attribute : attributes) {
    *html->out << ' ' << EscapeHtml(attribute.name);
    // An empty value that is not bare still gives NAME="".
    if (!attribute.is_bare) {
      *html->out << "=\"" << EscapeHtml(attribute.value) << '"';
    }
  }
}

}  // namespace

void WriteText(HtmlWriter* html, const std::string& text) {
  *html->out << EscapeHtml(text);
}

void OpenElement(HtmlWriter* html, const char* tag,
                 const HtmlAttributes& attributes) {
  WriteStartTag(html, tag, attributes);
  *html->out << '>';
}

void CloseElement(HtmlWriter* html, const char* tag) {
  *html->out << "</" << tag << '>';
}

void WriteElement(HtmlWriter* html, const char* tag,
                  const HtmlAttributes& attributes, const std::string& text) {
  OpenElement(html, tag, attributes);
  WriteText(html, text);
  CloseElement(html, tag);
}

void WriteEmptyElement(HtmlWriter* html, const char* tag,
                       const HtmlAttributes& attributes) {
  WriteStartTag(html, tag, attributes);
  *html->out << "/>";
}

void WriteRawMarkup(HtmlWriter* html, const char* markup) {
  *html->out << markup;
}

std::string EscapeHtml(const std::string& text) {
  std::string escaped;
  // One pass over the input, so the & of an added entity is not escaped again. Text escaped
  // beforehand is, though: "<" gives "&lt;", and passing that in gives "&amp;lt;".
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      // Bytes of multi-byte UTF-8 characters land here unchanged, as none equals an ASCII
      // character.
      default:
        escaped += c;
    }
  }
  return escaped;
}
