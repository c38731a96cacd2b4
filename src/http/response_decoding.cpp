#include "http/response_decoding.h"

#include <optional>

#include "regex/pattern.h"
#include "text/code_page.h"
#include "text/text.h"

namespace ferrowick::http {

namespace {

// The meta tag that declares a page's character set, searched in the page's
// first kHeadBytes bytes only, in the Regex object's dialect: letter case
// ignored, multiline, "." stopping at a line feed, \w ASCII only.
constexpr std::string_view kCharsetPattern = "<meta.+?charset=[^\\w]?([-\\w]+)";
constexpr int kHeadBytes = 1024;

// Group 1 of the pattern's first match in `head`, in the head's own bytes;
// empty when nothing matches. The pattern is compiled once, with the options
// a Search left at its defaults, and shared by every thread; a head with no
// "charset=" in it is passed over without matching.
text::Text DeclaredCharset(std::string_view head) {
  static const regex::Pattern pattern(kCharsetPattern, {.required_text = "charset="});
  const std::optional<regex::Group> group = pattern.FirstGroup(head);
  return group ? text::Text(group->text) : text::Text();
}

}  // namespace

text::Text DecodeResponseText(std::string_view body) {
  const std::size_t zero = body.find('\0');
  const std::string_view as_text = zero == std::string_view::npos ? body : body.substr(0, zero);

  const text::Text charset = DeclaredCharset(as_text.substr(0, kHeadBytes));
  if (charset.empty() || charset == "gbk" || charset == "gb2312") return text::Text(as_text);

  // Decoded from the declared set, the whole body counts, zero bytes included.
  std::optional<text::Text> decoded = text::DecodeFromCharset(body, charset);
  if (!decoded) return text::Text(as_text);  // a name no converter knows: the body as it is
  return std::move(*decoded);
}

}  // namespace ferrowick::http
