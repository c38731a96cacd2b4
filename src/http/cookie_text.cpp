#include "http/cookie_text.h"

#include <string>
#include <unordered_set>

#include "text/slicing.h"

namespace ferrowick::http {

namespace {

using text::Text;
using text::TextList;

constexpr std::string_view kDeleted = "=deleted";

// True when `cookie` holds a control byte (0x00-0x1F or 0x7F). No such byte
// is ever part of a GB18030 character, so the bytes are checked one by one.
bool HoldsControlByte(std::string_view cookie) {
  for (char c : cookie) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

}  // namespace

Text CookieName(std::string_view cookie) {
  const std::size_t equals = cookie.find('=');
  return text::Trim(equals == std::string_view::npos ? cookie : cookie.substr(0, equals));
}

bool HasCookieName(const TextList& list, std::string_view name) {
  for (const Text& entry : list) {
    if (CookieName(entry) == name) return true;
  }
  return false;
}

int IndexOfText(const TextList& list, std::string_view text) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == text) return static_cast<int>(i) + 1;
  }
  return -1;
}

Text JoinDistinct(std::string_view text, std::string_view separator) {
  // The pieces stay in place while the set views them.
  const TextList pieces = text::Split(text, separator);
  std::unordered_set<std::string_view> seen;
  seen.reserve(pieces.size());
  Text result;
  for (const Text& piece : pieces) {
    if (!seen.insert(piece).second) continue;
    result += piece;
    result += separator;
  }
  return text::LeftBytes(result,
                         static_cast<int>(result.size()) - static_cast<int>(separator.size()));
}

Text CollectSetCookies(std::string_view header_lines) {
  constexpr std::string_view kSetCookie = "Set-Cookie:";
  Text cookies;
  for (const Text& line : text::Split(header_lines, "\r\n")) {
    if (text::LeftOf(line, ": ") != "Set-Cookie") continue;
    Text cookie;
    if (line.find(';') != Text::npos) {
      cookie = text::Between(line, kSetCookie, ";");
    } else {
      cookie = line;
      for (int at = text::FindIgnoreCase(cookie, kSetCookie); at != -1;
           at = text::FindIgnoreCase(cookie, kSetCookie, at)) {
        cookie.erase(static_cast<std::size_t>(at - 1), kSetCookie.size());
      }
    }
    // A cookie holding a control byte could never be sent back: the Cookie
    // line would be refused as header injection on every later request, so
    // the cookie is dropped here and the others still count.
    cookie = text::Trim(cookie);
    if (HoldsControlByte(cookie)) continue;
    cookies += cookie;
    cookies += "; ";
  }
  if (cookies.ends_with("; ")) cookies.resize(cookies.size() - 2);
  return cookies;
}

Text TidyCookies(std::string_view cookies) {
  Text tidy = text::Trim(cookies);
  if (!tidy.empty() && tidy.back() == ';') tidy += ' ';
  return tidy;
}

Text MergeCookies(std::string_view cookie_text, std::string_view new_cookies) {
  // The names of every entry so far, new and kept old ones alike, so each old
  // cookie is checked in constant time (HasCookieName over the list made the
  // merge quadratic: seconds for a few thousand cookies).
  TextList merged = text::Split(TidyCookies(new_cookies), "; ");
  std::unordered_set<Text> names;
  names.reserve(merged.size());
  for (const Text& entry : merged) names.insert(CookieName(entry));
  for (Text& old_cookie : text::Split(TidyCookies(cookie_text), "; ")) {
    if (names.insert(CookieName(old_cookie)).second) merged.push_back(std::move(old_cookie));
  }
  Text joined;
  for (const Text& entry : merged) {
    if (entry.size() >= kDeleted.size() && entry.ends_with(kDeleted)) continue;
    joined += entry;
    joined += "; ";
  }
  joined = text::LeftBytes(joined, static_cast<int>(joined.size()) - 2);
  return JoinDistinct(joined, "; ");
}

}  // namespace ferrowick::http
