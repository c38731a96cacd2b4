#include "http/response_decoding.h"

#include <cstring>
#include <memory>
#include <optional>

#include "regex/internal/pcre2_dialect.h"
#include "regex/internal/subject.h"
#include "text/code_page.h"
#include "text/text.h"

namespace ferrowick::http {

namespace {

// The meta tag that declares a page's character set, searched in the page's
// first kHeadBytes bytes only, in the Regex object's dialect: letter case
// ignored, multiline, "." stopping at a line feed, \w ASCII only.
constexpr std::string_view kCharsetPattern = "<meta.+?charset=[^\\w]?([-\\w]+)";
constexpr int kHeadBytes = 1024;

// The pattern, compiled once with the options the Regex object gives a Search
// left at its defaults. A compiled pattern is only read while matching, so
// every thread may match with it at once.
const pcre2_code* CharsetPattern() {
  static const regex::internal::Code code =
      regex::internal::CompileDialect(kCharsetPattern, /*case_sensitive=*/false, /*multiline=*/true);
  return code.get();
}

// The match data and the bounded match context of one thread, made on its
// first page and kept for the next.
struct Matcher {
  regex::internal::MatchData data;
  regex::internal::MatchContext context;
};

Matcher* ThreadMatcher(const pcre2_code* code) {
  thread_local Matcher matcher;
  if (!matcher.data) {
    matcher.data.reset(pcre2_match_data_create_from_pattern(code, nullptr));
    matcher.context = regex::internal::BoundedMatchContext();
    if (!matcher.data || !matcher.context) {
      matcher = Matcher();
      return nullptr;
    }
  }
  return &matcher;
}

bool IsAsciiIgnoreCase(std::string_view head, std::size_t at, std::string_view lower) {
  if (at + lower.size() > head.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    const char c = head[at + i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c) != lower[i]) return false;
  }
  return true;
}

// U+017F (long s), the one character other than "s" and "S" that the pattern's
// caseless "s" matches, in GB18030. No letter of "<meta" or "charset=" has
// another caseless form.
constexpr std::string_view kLongS = "\x81\x30\x97\x37";

// False only when no match of the pattern can start in `head`: it holds no
// "charset=" in any letter case (the "s" also as a long s). Every character the
// pattern needs there is ASCII, which GB18030 writes as the same single byte,
// so a byte search finds each place the pattern could match (and maybe more).
bool MayDeclareCharset(std::string_view head) {
  const char* const begin = head.data();
  const char* at = begin;
  const char* const end = begin + head.size();
  while (
      (at = static_cast<const char*>(std::memchr(at, '=', static_cast<std::size_t>(end - at))))) {
    const std::size_t equals = static_cast<std::size_t>(at - begin);
    ++at;
    if (equals < 7 || !IsAsciiIgnoreCase(head, equals - 2, "et")) continue;
    if (IsAsciiIgnoreCase(head, equals - 3, "s") && IsAsciiIgnoreCase(head, equals - 7, "char")) {
      return true;
    }
    if (equals >= 10 && head.substr(equals - 6, kLongS.size()) == kLongS &&
        IsAsciiIgnoreCase(head, equals - 10, "char")) {
      return true;
    }
  }
  return false;
}

// Group 1 of the pattern's first match in `head`, in the head's own bytes;
// empty when nothing matches.
text::Text DeclaredCharset(std::string_view head) {
  if (!MayDeclareCharset(head)) return text::Text();
  const pcre2_code* code = CharsetPattern();
  if (!code) return text::Text();
  Matcher* matcher = ThreadMatcher(code);
  if (!matcher) return text::Text();
  regex::internal::Utf8Subject subject(head);
  const std::string_view utf8 = subject.utf8();
  const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(utf8.data()), utf8.size(), 0,
                             PCRE2_NO_UTF_CHECK, matcher->data.get(), matcher->context.get());
  if (rc < 2) return text::Text();  // no match, a limit reached, or group 1 unset
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matcher->data.get());
  if (ovector[2] == PCRE2_UNSET) return text::Text();
  std::size_t hint = 0;
  const std::size_t begin = subject.offsets().TextOffset(ovector[2], &hint);
  const std::size_t end = subject.offsets().TextOffset(ovector[3], &hint);
  return text::Text(head.substr(begin, end - begin));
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
