#include "regex/subject.h"

#include <algorithm>
#include <cstring>

#include "text/code_page.h"
#include "text/double_byte_table.h"
#include "text/text.h"

namespace ferrowick::regex {

namespace {

inline unsigned char Byte(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]);
}

// End of the run of bytes below 0x80 that starts at `i`, eight bytes a step.
std::size_t AsciiRunEnd(std::string_view text, std::size_t i) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  while (i + 8 <= text.size()) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    if (word & kHighBits) break;
    i += 8;
  }
  while (i < text.size() && Byte(text, i) < 0x80) ++i;
  return i;
}

// Bytes of the GB18030 four-byte character at `i`, else of the character the
// Text stepping rule sees there.
std::size_t SlowCharLength(std::string_view text, std::size_t i) {
  if (i + 3 < text.size()) {
    const unsigned char b2 = Byte(text, i + 1), b3 = Byte(text, i + 2), b4 = Byte(text, i + 3);
    if (b2 >= 0x30 && b2 <= 0x39 && b3 >= 0x81 && b3 <= 0xFE && b4 >= 0x30 && b4 <= 0x39) {
      return 4;
    }
  }
  return text::CharLength(text, i);
}

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

Utf8Subject::Utf8Subject(std::string_view text) {
  utf8_.reserve(text.size() + text.size() / 2);
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = Byte(text, i);
    if (lead < 0x80) {
      const std::size_t end = AsciiRunEnd(text, i);
      AddAnchor(i);
      utf8_.append(text.data() + i, end - i);
      i = end;
      continue;
    }
    if (i + 1 < text.size()) {
      const uint32_t packed = text::DoubleByteUtf8(lead, Byte(text, i + 1));
      if (packed != 0) {
        AddAnchor(i);
        for (int shift = 8 * ((packed >> 24) - 1); shift >= 0; shift -= 8) {
          utf8_ += static_cast<char>((packed >> shift) & 0xFF);
        }
        i += 2;
        continue;
      }
    }
    const std::size_t length = SlowCharLength(text, i);
    AppendSlow(text, i, i + length);
    i += length;
  }
  AddAnchor(text.size());
}

void Utf8Subject::AddAnchor(std::size_t text_offset) {
  anchors_.push_back({static_cast<uint32_t>(utf8_.size()), static_cast<uint32_t>(text_offset)});
}

void Utf8Subject::AppendSlow(std::string_view text, std::size_t begin, std::size_t end) {
  std::vector<int32_t> offsets;
  const std::u16string utf16 = text::TextToUtf16(text.substr(begin, end - begin), &offsets);
  for (std::size_t k = 0; k < utf16.size();) {
    uint32_t c = utf16[k];
    const std::size_t from = begin + static_cast<std::size_t>(offsets[k]);
    ++k;
    if (c >= 0xD800 && c <= 0xDBFF && k < utf16.size() && utf16[k] >= 0xDC00 &&
        utf16[k] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[k] - 0xDC00);
      ++k;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // never produced by the converter; kept out of the UTF-8 all the same
    }
    AddAnchor(from);
    AppendUtf8(utf8_, c);
  }
}

std::size_t Utf8Subject::TextOffset(std::size_t offset) const {
  auto next = std::upper_bound(anchors_.begin(), anchors_.end(), offset,
                               [](std::size_t u, const Anchor& a) { return u < a.utf8; });
  if (next == anchors_.begin()) return 0;
  const Anchor& at = *(next - 1);
  std::size_t result = at.text + (offset - at.utf8);
  if (next != anchors_.end()) result = std::min<std::size_t>(result, next->text);
  return result;
}

}  // namespace ferrowick::regex
