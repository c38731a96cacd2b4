#include "regex/internal/ascii_pattern.h"

#include <cctype>

namespace ferrowick::regex::internal {

namespace {

bool IsAsciiPunct(char c) { return std::ispunct(static_cast<unsigned char>(c)) != 0; }

bool CaseFoldsOutsideAscii(char c) { return c == 'k' || c == 'K' || c == 's' || c == 'S'; }

// An escape (the character after the backslash) that stands for ASCII
// characters alone in both readings. Back-references only outside classes
// and with letter case kept: ignoring case, a group's "k" would match U+212A.
bool AsciiEscape(std::string_view pattern, std::size_t at, bool in_class, bool caseless) {
  const char c = pattern[at];
  if (c == 'd' || c == 'w' || c == 's' || c == 't' || c == 'n' || c == 'r' || c == 'f' ||
      c == 'e') {
    return true;
  }
  if (c >= '1' && c <= '9') {
    // One digit only: a longer number can be read as an octal character.
    return !in_class && !caseless &&
           (at + 1 >= pattern.size() || !std::isdigit(static_cast<unsigned char>(pattern[at + 1])));
  }
  return IsAsciiPunct(c);
}

}  // namespace

bool MatchesAsciiOnly(std::string_view pattern, bool caseless) {
  for (char c : pattern) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\0') return false;
  }
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\\') {
      if (i + 1 >= pattern.size() || !AsciiEscape(pattern, i + 1, false, caseless)) return false;
      i += 2;
    } else if (c == '[') {
      ++i;
      if (i < pattern.size() && pattern[i] == '^') return false;
      bool closed = false;
      int previous = -1;  // the last literal member, for a range after it
      while (i < pattern.size()) {
        const char m = pattern[i];
        if (m == ']') {
          closed = true;
          ++i;
          break;
        }
        if (m == '[') return false;  // POSIX classes and the like
        if (m == '\\') {
          if (i + 1 >= pattern.size() || !AsciiEscape(pattern, i + 1, true, caseless)) return false;
          const char e = pattern[i + 1];
          previous = IsAsciiPunct(e) ? e : -1;
          i += 2;
          continue;
        }
        if (m == '-' && previous >= 0 && i + 1 < pattern.size() && pattern[i + 1] != ']') {
          const char high = pattern[i + 1];
          if (high == '\\' || high == '[') return false;
          if (caseless) {
            for (char letter : {'k', 'K', 's', 'S'}) {
              if (previous <= letter && letter <= high) return false;
            }
          }
          previous = -1;
          i += 2;
          continue;
        }
        if (caseless && CaseFoldsOutsideAscii(m)) return false;
        previous = static_cast<unsigned char>(m);
        ++i;
      }
      if (!closed) return false;
    } else if (c == '(') {
      if (i + 1 < pattern.size() && (pattern[i + 1] == '*' || pattern[i + 1] == '?')) {
        if (pattern.substr(i + 1, 2) != "?:") return false;
        i += 3;
      } else {
        ++i;
      }
    } else if (c == '.' || c == '^' || c == '$') {
      return false;
    } else {
      if (caseless && CaseFoldsOutsideAscii(c)) return false;
      ++i;
    }
  }
  return true;
}

}  // namespace ferrowick::regex::internal
