/*
 * Decodes UTF-8 one code point at a time and counts what Measure needs to judge prose. Broken
 * bytes do not stop the count: DecodeAt hands each back as one character of length 1, so the loop
 * in Measure always moves on.
 */
#include "extract/text_measure.h"

namespace ferrowick::extract {

char32_t DecodeAt(std::string_view s, std::size_t pos, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b = byte(pos);
  // The lead byte's high bits tell how many bytes follow; -1 marks a byte that cannot start a
  // character.
  int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  // A sequence cut short by the end of the text counts as a stray byte, which keeps the reads
  // below in bounds.
  if (extra < 0 || pos + extra >= s.size() + (extra == 0 ? 1 : 0)) {
    length = 1;
    return b;
  }
  // The mask keeps the payload bits of the lead byte. For E6 96 87 it leaves 6, and the two bytes
  // after it make that 0x196 and then 0x6587, 文.
  char32_t c = extra == 0 ? b : b & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) {
      length = 1;
      return b;
    }
    c = (c << 6) | (byte(pos + i) & 0x3F);
  }
  length = extra + 1;
  return c;
}

bool IsCjk(char32_t c) {
  return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0x20000 && c <= 0x2FFFF);
}

namespace {
bool IsSpace(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0xA0 || c == 0x3000 ||
         (c >= 0x2000 && c <= 0x200B);
}
}  // namespace

TextMeasure Measure(std::string_view s) {
  TextMeasure m;
  std::size_t length = 0;
  for (std::size_t i = 0; i < s.size(); i += length) {
    const char32_t c = DecodeAt(s, i, length);
    if (IsSpace(c)) continue;
    ++m.chars;
    if (IsCjk(c)) {
      ++m.cjk;
      continue;
    }
    switch (c) {
      case ',':
      case 0xFF0C:  // ，
      case 0x3001:  // 、
      case 0xFF1B:  // ；
        ++m.punct;
        break;
      case 0x3002:  // 。
      case 0xFF01:  // ！
      case 0xFF1F:  // ？
        ++m.punct;
        ++m.stops;
        break;
      case '.':
      case '!':
      case '?':
        // The next byte tells a sentence end from a dot inside a number or name: "3.5" adds no
        // stop, and "Wait... no" adds one, for the last dot.
        if (i + 1 >= s.size() || s[i + 1] == ' ' || s[i + 1] == '\n' || s[i + 1] == '"') ++m.stops;
        break;
      default:
        break;
    }
  }
  return m;
}

}  // namespace ferrowick::extract
