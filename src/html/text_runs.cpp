#include "html/internal/text_runs.h"

#include "text/codecs.h"

namespace ferrowick::html::internal {
namespace {

bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

}  // namespace

std::string TextRunsToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    std::size_t j = i;
    while (j < n && IsAscii(text[j])) ++j;
    out.append(text.data() + i, j - i);
    if (j == n) break;
    // A run of characters that are not ASCII, each whole: a lead byte takes
    // the byte after it (which may be ASCII), a four-byte character (the
    // second byte a digit) three.
    i = j;
    while (j < n && !IsAscii(text[j])) {
      const auto lead = static_cast<unsigned char>(text[j]);
      if (lead == 0x80 || lead == 0xFF || j + 1 == n) {
        ++j;
      } else if (text[j + 1] >= '0' && text[j + 1] <= '9') {
        j = std::min(n, j + 4);
      } else {
        j += 2;
      }
    }
    out += text::TextToUtf8(text.substr(i, j - i));
    i = j;
  }
  return out;
}

std::string Utf8RunsToText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  const std::size_t n = utf8.size();
  while (i < n) {
    std::size_t j = i;
    while (j < n && IsAscii(utf8[j])) ++j;
    out.append(utf8.data() + i, j - i);
    if (j == n) break;
    i = j;
    while (j < n && !IsAscii(utf8[j])) ++j;
    out += text::Utf8ToText(utf8.substr(i, j - i));
    i = j;
  }
  return out;
}

}  // namespace ferrowick::html::internal
