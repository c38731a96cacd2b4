#include "publish/page_text.h"

#include "text/slicing.h"

namespace ferrowick::publish {

using text::Text;

Text TrimWhiteSpace(std::string_view text) {
  Text trimmed(text);
  for (;;) {
    const std::size_t first = trimmed.find_first_not_of(" \t\r\n");
    if (first == Text::npos) return Text();
    const std::size_t last = trimmed.find_last_not_of(" \t\r\n");
    Text next = text::Trim(std::string_view(trimmed).substr(first, last - first + 1));
    if (next == trimmed) return trimmed;
    trimmed = std::move(next);
  }
}

namespace {

bool IsLineBreakTag(std::string_view tag) {
  // tag holds "<" … ">"
  if (tag.size() < 4 || !text::EqualsIgnoreCase(tag.substr(1, 2), "br")) return false;
  const char after = tag[3];
  return after == '>' || after == ' ' || after == '/' || after == '\t';
}

}  // namespace

Text WithoutTags(std::string_view text) {
  Text out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '<') {
      const std::size_t end = text.find('>', pos + 1);
      if (end == std::string_view::npos) {
        out.append(text.substr(pos));
        break;
      }
      if (IsLineBreakTag(text.substr(pos, end - pos + 1))) out += ' ';
      pos = end + 1;
      continue;
    }
    // A character of two bytes is copied whole: its second byte is never
    // taken for "<".
    const std::size_t length = text::CharLength(text, pos);
    out.append(text.substr(pos, length));
    pos += length;
  }
  return out;
}

Text OneLine(std::string_view text) {
  Text out;
  out.reserve(text.size());
  bool in_break = false;
  for (const char c : text) {
    // CR, LF and tab never occur inside a two-byte character, so a byte walk
    // is safe here.
    if (c == '\r' || c == '\n' || c == '\t') {
      if (!in_break) out += ' ';
      in_break = true;
      continue;
    }
    in_break = false;
    out += c;
  }
  return out;
}

}  // namespace ferrowick::publish
