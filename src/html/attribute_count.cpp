#include "html/internal/attribute_count.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace ferrowick::html::internal {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `text` at `at` starts with `word`, letter case ignored.
bool StartsWith(std::string_view text, std::size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (Lower(text[at + i]) != word[i]) return false;
  }
  return true;
}

// The first case-insensitive `word` at or after `at`, or the end.
std::size_t FindFrom(std::string_view text, std::size_t at, std::string_view word) {
  for (; at < text.size(); ++at) {
    if (text[at] == '<' && StartsWith(text, at, word)) return at;
  }
  return text.size();
}

}  // namespace

std::size_t MostAttributes(std::string_view utf8) {
  std::size_t most = 0;
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
    const char* lt = static_cast<const char*>(std::memchr(utf8.data() + i, '<', n - i));
    if (lt == nullptr) break;
    i = static_cast<std::size_t>(lt - utf8.data()) + 1;
    if (i < n && utf8[i] == '!' && StartsWith(utf8, i, "!--")) {
      const std::size_t end = utf8.find("-->", i + 3);
      i = end == std::string_view::npos ? n : end + 3;
      continue;
    }
    if (i >= n || !IsLetter(utf8[i])) continue;
    // The tag's name.
    const std::size_t name_start = i;
    while (i < n && !IsSpace(utf8[i]) && utf8[i] != '>' && utf8[i] != '/') ++i;
    const std::string_view name = utf8.substr(name_start, i - name_start);
    // Its attributes: names, each perhaps with "=" and a value.
    std::size_t count = 0;
    while (i < n && utf8[i] != '>') {
      if (IsSpace(utf8[i]) || utf8[i] == '/') {
        ++i;
        continue;
      }
      ++count;
      while (i < n && !IsSpace(utf8[i]) && utf8[i] != '>' && utf8[i] != '=') ++i;
      while (i < n && IsSpace(utf8[i])) ++i;
      if (i < n && utf8[i] == '=') {
        ++i;
        while (i < n && IsSpace(utf8[i])) ++i;
        if (i < n && (utf8[i] == '"' || utf8[i] == '\'')) {
          const std::size_t end = utf8.find(utf8[i], i + 1);
          i = end == std::string_view::npos ? n : end + 1;
        } else {
          while (i < n && !IsSpace(utf8[i]) && utf8[i] != '>') ++i;
        }
      }
    }
    most = std::max(most, count);
    // The text of these elements holds no tags.
    for (std::string_view raw : {"script", "style", "textarea", "title"}) {
      if (name.size() == raw.size() && StartsWith(name, 0, raw)) {
        i = FindFrom(utf8, i, std::string("</") + std::string(raw));
        break;
      }
    }
  }
  return most;
}

}  // namespace ferrowick::html::internal
