#include "regex/internal/literal_filter.h"

#include <cstddef>
#include <cstring>

namespace ferrowick::regex::internal {

namespace {

// The GB18030 bytes of U+017F and U+212A, the caseless partners of "s" and
// "k" outside ASCII. Each starts with a byte of 0x81 or more and ends with a
// digit, so at any place in a text at most one of a letter's forms fits,
// reading forwards or backwards.
constexpr std::string_view kLongS = "\x81\x30\x97\x37";
constexpr std::string_view kKelvin = "\x81\x36\xBF\x32";

constexpr char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}
constexpr bool IsLetter(char c) { return Lower(c) >= 'a' && Lower(c) <= 'z'; }

// The non-ASCII form of `c` under caseless matching; empty for none.
std::string_view OtherForm(char c) {
  switch (Lower(c)) {
    case 's':
      return kLongS;
    case 'k':
      return kKelvin;
    default:
      return {};
  }
}

// Bytes of `text` from `at` that spell `c` ignoring case, or 0.
std::size_t FormAt(std::string_view text, std::size_t at, char c) {
  if (at < text.size() && Lower(text[at]) == Lower(c)) return 1;
  const std::string_view other = OtherForm(c);
  if (!other.empty() && text.substr(at, other.size()) == other) return other.size();
  return 0;
}

// Bytes of `text` ending at `end` that spell `c` ignoring case, or 0.
std::size_t FormBefore(std::string_view text, std::size_t end, char c) {
  if (end >= 1 && Lower(text[end - 1]) == Lower(c)) return 1;
  const std::string_view other = OtherForm(c);
  if (!other.empty() && end >= other.size() &&
      text.substr(end - other.size(), other.size()) == other) {
    return other.size();
  }
  return 0;
}

// Whether `literal` ignoring case starts at `at` in `text`.
bool HoldsFrom(std::string_view text, std::size_t at, std::string_view literal) {
  for (const char c : literal) {
    const std::size_t taken = FormAt(text, at, c);
    if (taken == 0) return false;
    at += taken;
  }
  return true;
}

// Whether `literal` ignoring case ends at `end` in `text`.
bool HoldsUntil(std::string_view text, std::size_t end, std::string_view literal) {
  for (std::size_t i = literal.size(); i-- > 0;) {
    const std::size_t taken = FormBefore(text, end, literal[i]);
    if (taken == 0) return false;
    end -= taken;
  }
  return true;
}

}  // namespace

bool MayHoldLiteral(std::string_view text, std::string_view literal, bool ignore_case) {
  if (text.size() < literal.size()) return false;  // no form of a character is shorter
  if (!ignore_case) return text.find(literal) != std::string_view::npos;
  // A character with no other case ("=" of "charset=") is found by memchr;
  // the letters before and after it are checked around each place it occurs.
  std::size_t anchor = literal.size();
  while (anchor > 0 && IsLetter(literal[anchor - 1])) --anchor;
  if (anchor == 0) {  // letters only: tried at every place
    for (std::size_t at = 0; at <= text.size(); ++at) {
      if (HoldsFrom(text, at, literal)) return true;
    }
    return false;
  }
  --anchor;
  const std::string_view before = literal.substr(0, anchor);
  const std::string_view after = literal.substr(anchor + 1);
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  for (const char* at = begin; (at = static_cast<const char*>(std::memchr(
                                    at, literal[anchor], static_cast<std::size_t>(end - at))));
       ++at) {
    const std::size_t place = static_cast<std::size_t>(at - begin);
    if (HoldsUntil(text, place, before) && HoldsFrom(text, place + 1, after)) return true;
  }
  return false;
}

}  // namespace ferrowick::regex::internal
