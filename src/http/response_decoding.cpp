#include "http/response_decoding.h"

#include <optional>

#include "regex/regex.h"
#include "text/code_page.h"
#include "text/text.h"

namespace ferrowick::http {

namespace {

// The meta tag that declares a page's character set, searched in the page's
// first kHeadBytes bytes only.
constexpr std::string_view kCharsetPattern = "<meta.+?charset=[^\\w]?([-\\w]+)";
constexpr int kHeadBytes = 1024;

}  // namespace

text::Text DecodeResponseText(std::string_view body) {
  const std::size_t zero = body.find('\0');
  text::Text result(zero == std::string_view::npos ? body : body.substr(0, zero));

  regex::Regex regex;
  if (!regex.Search(kCharsetPattern, text::LeftBytes(result, kHeadBytes))) return result;
  const text::Text charset = regex.SubMatchText(1, 1);
  if (charset.empty() || charset == "gbk" || charset == "gb2312") return result;

  // Decoded from the declared set, the whole body counts, zero bytes included.
  std::optional<text::Text> decoded = text::DecodeFromCharset(body, charset);
  if (!decoded) return result;  // a name no converter knows: the body as it is
  return std::move(*decoded);
}

}  // namespace ferrowick::http
