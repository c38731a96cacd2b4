#include "regex/subject.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "text/code_page.h"
#include "text/double_byte_table.h"
#include "text/text.h"

namespace ferrowick::regex {

namespace {

constexpr int kTrails = 0xFE - 0x40 + 1;  // columns of the two-byte table

inline unsigned char Byte(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]);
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

}  // namespace

Utf8Subject::Utf8Subject(std::string_view text)
    // A byte gives at most three UTF-8 bytes (a lone byte that becomes U+FFFD
    // or a lone 0x80 that becomes the euro sign); 8 more for word-wide copies.
    : utf8_(new char[3 * text.size() + 16]) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  const uint32_t* table = text::DoubleByteUtf8Table();
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  char* const base = utf8_.get();
  anchors_.reserve(n / 16 + 2);
  // The loop keeps its write position in a local: stores through a char
  // pointer would otherwise force size_ back to memory at every byte.
  char* out = base;
  std::size_t i = 0;
  while (i < n) {
    const unsigned char lead = in[i];
    if (lead < 0x80) {
      size_ = static_cast<std::size_t>(out - base);
      AddAnchor(i, Step::kOneToOne);
      // Copy eight bytes a step; stop at the first byte of 0x80 or more.
      while (i + 8 <= n) {
        uint64_t word;
        std::memcpy(&word, in + i, 8);
        std::memcpy(out, &word, 8);
        const uint64_t high = word & kHighBits;
        if (high != 0) {
          const std::size_t ascii = static_cast<std::size_t>(__builtin_ctzll(high)) / 8;
          i += ascii;
          out += ascii;
          goto next_character;
        }
        i += 8;
        out += 8;
      }
      while (i < n && in[i] < 0x80) *out++ = static_cast<char>(in[i++]);
      continue;
    }
    if (lead >= 0x81 && lead <= 0xFE && i + 1 < n && in[i + 1] >= 0x40 && in[i + 1] <= 0xFE) {
      uint32_t packed = table[(lead - 0x81) * kTrails + (in[i + 1] - 0x40)];
      if (packed >> 24 == 3) {
        size_ = static_cast<std::size_t>(out - base);
        AddAnchor(i, Step::kThreeToTwo);
        // The common case: a run of characters of three UTF-8 bytes each.
        do {
          // One four-byte store in memory order; the fourth byte is
          // overwritten by what follows (the buffer has room for it).
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
          const uint32_t bytes = __builtin_bswap32(packed << 8);
          std::memcpy(out, &bytes, 4);
#else
          const uint32_t bytes = packed << 8;
          std::memcpy(out, &bytes, 4);
#endif
          out += 3;
          i += 2;
          packed = 0;
          if (i + 1 < n && in[i] >= 0x81 && in[i] <= 0xFE && in[i + 1] >= 0x40 &&
              in[i + 1] <= 0xFE) {
            packed = table[(in[i] - 0x81) * kTrails + (in[i + 1] - 0x40)];
          }
        } while (packed >> 24 == 3);
        continue;
      }
      if (packed >> 24 == 2) {
        size_ = static_cast<std::size_t>(out - base);
        AddAnchor(i, Step::kOneToOne);
        out[0] = static_cast<char>(packed >> 8);
        out[1] = static_cast<char>(packed);
        out += 2;
        i += 2;
        continue;
      }
    }
    {
      const std::size_t length = SlowCharLength(text, i);
      size_ = static_cast<std::size_t>(out - base);
      AppendSlow(text, i, i + length);
      out = base + size_;
      i += length;
    }
  next_character:;
  }
  size_ = static_cast<std::size_t>(out - base);
  open_run_ = false;
  AddAnchor(n, Step::kOneToOne);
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
    // Each such character gets an anchor of its own.
    open_run_ = false;
    AddAnchor(from, Step::kOneToOne);
    open_run_ = false;
    if (c < 0x80) {
      Put(static_cast<char>(c));
    } else if (c < 0x800) {
      Put(static_cast<char>(0xC0 | c >> 6));
      Put(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      Put(static_cast<char>(0xE0 | c >> 12));
      Put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      Put(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      Put(static_cast<char>(0xF0 | c >> 18));
      Put(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      Put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      Put(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
}

std::size_t Utf8Subject::TextOffset(std::size_t offset, std::size_t* hint) const {
  // The anchor at or before `offset`: stepping from the hint (lookups that
  // go mostly forward step over each anchor about once in all), else by
  // binary search.
  const std::size_t count = anchors_.size();
  std::size_t at = hint ? std::min(*hint, count - 1) : 0;
  // A group inside the match just looked up lies a few anchors back.
  for (int step = 0; step < 8 && at > 0 && anchors_[at].utf8 > offset; ++step) --at;
  if (anchors_[at].utf8 > offset) {
    auto next = std::upper_bound(anchors_.begin(), anchors_.begin() + at, offset,
                                 [](std::size_t u, const Anchor& a) { return u < a.utf8; });
    at = next == anchors_.begin() ? 0 : static_cast<std::size_t>(next - anchors_.begin()) - 1;
  }
  while (at + 1 < count && anchors_[at + 1].utf8 <= offset) ++at;
  if (hint) *hint = at;
  const Anchor& anchor = anchors_[at];
  const std::size_t delta = offset - anchor.utf8;
  std::size_t result = anchor.text + (anchor.step == Step::kThreeToTwo ? delta / 3 * 2 : delta);
  if (at + 1 < count) result = std::min<std::size_t>(result, anchors_[at + 1].text);
  return result;
}

}  // namespace ferrowick::regex
