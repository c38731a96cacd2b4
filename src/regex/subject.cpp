#include "regex/subject.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/code_page.h"
#include "text/double_byte_table.h"
#include "text/text.h"

namespace ferrowick::regex {

namespace {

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

// Copies the bytes below 0x80 at the start of `in` (`size` bytes) to `out`
// and returns their count. Copies whole blocks and stops inside one at its
// first byte of 0x80 or more, so it may write up to 15 bytes more than it
// counts, never more than `size` bytes in all.
inline std::size_t CopyAscii(const unsigned char* in, std::size_t size, char* out) {
  std::size_t k = 0;
#if defined(__SSE2__)
  for (; k + 16 <= size; k += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), block);
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(block));
    if (high != 0) return k + static_cast<std::size_t>(__builtin_ctz(high));
  }
#endif
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  for (; k + 8 <= size; k += 8) {
    uint64_t word;
    std::memcpy(&word, in + k, 8);
    std::memcpy(out + k, &word, 8);
    const uint64_t high = word & kHighBits;
    if (high != 0) {
      const int first = std::endian::native == std::endian::little ? __builtin_ctzll(high)
                                                                   : __builtin_clzll(high);
      return k + static_cast<std::size_t>(first) / 8;
    }
  }
  for (; k < size && in[k] < 0x80; ++k) out[k] = static_cast<char>(in[k]);
  return k;
}

using Anchor = OffsetMap::Anchor;
using Step = OffsetMap::Step;

// Appends the UTF-8 of text[begin, end), a character the fast paths leave to
// ICU (a four-byte character, bytes that form none, a lone 0x80), at `out`,
// each character behind an anchor of its own; returns the new end.
char* AppendSlow(std::string_view text, std::size_t begin, std::size_t end, const char* base,
                 char* out, std::vector<Anchor>& anchors) {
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
    anchors.push_back(
        {static_cast<uint32_t>(out - base), static_cast<uint32_t>(from), Step::kOneToOne});
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *out++ = static_cast<char>(0xC0 | c >> 6);
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *out++ = static_cast<char>(0xE0 | c >> 12);
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | c >> 18);
      *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

Utf8Subject::Utf8Subject(std::string_view text)
    // A byte gives at most three UTF-8 bytes (a lone byte that becomes U+FFFD
    // or a lone 0x80 that becomes the euro sign); 16 more for block copies.
    : utf8_(new char[3 * text.size() + 16]) {
  const uint32_t* pairs = text::DoubleBytePairTable();
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  char* const base = utf8_.get();
  std::vector<Anchor> anchors;
  anchors.reserve(n / 16 + 2);  // a few anchors a line of markup: rarely grown
  // Everything the loop touches lives in locals: stores through a char
  // pointer would otherwise force members back to memory at every byte.
  char* out = base;
  std::size_t i = 0;
  // How the last anchor steps, if it may go on covering what follows.
  Step open = Step::kClosed;
  auto anchor = [&anchors, base](char* at, std::size_t from, Step step) {
    anchors.push_back({static_cast<uint32_t>(at - base), static_cast<uint32_t>(from), step});
  };
  while (i < n) {
    if (in[i] < 0x80) {
      if (open != Step::kOneToOne) {
        anchor(out, i, Step::kOneToOne);
        open = Step::kOneToOne;
      }
      const std::size_t ascii = CopyAscii(in + i, n - i, out);
      i += ascii;
      out += ascii;
      continue;
    }
    // The table holds 0 for any pair that is no two-byte character.
    uint32_t entry = i + 1 < n ? pairs[in[i] | in[i + 1] << 8] : 0;
    if (text::PairUtf8Length(entry) == 3) {
      if (open != Step::kThreeToTwo) {
        anchor(out, i, Step::kThreeToTwo);
        open = Step::kThreeToTwo;
      }
      // The common case: a run of characters of three UTF-8 bytes each. Four
      // bytes stored a step, the last overwritten by what follows (the
      // buffer has room for it).
      do {
        std::memcpy(out, &entry, 4);
        out += 3;
        i += 2;
        entry = i + 1 < n ? pairs[in[i] | in[i + 1] << 8] : 0;
      } while (text::PairUtf8Length(entry) == 3);
      continue;
    }
    if (text::PairUtf8Length(entry) == 2) {
      if (open != Step::kOneToOne) {
        anchor(out, i, Step::kOneToOne);
        open = Step::kOneToOne;
      }
      std::memcpy(out, &entry, 4);
      out += 2;
      i += 2;
      continue;
    }
    const std::size_t length = SlowCharLength(text, i);
    out = AppendSlow(text, i, i + length, base, out, anchors);
    open = Step::kClosed;
    i += length;
  }
  anchor(out, n, Step::kOneToOne);
  size_ = static_cast<std::size_t>(out - base);
  offsets_ = OffsetMap(std::move(anchors));
}

std::size_t OffsetMap::TextOffset(std::size_t offset, std::size_t* hint) const {
  const std::size_t count = anchors_.size();
  if (count == 0) return offset;
  // The anchor at or before `offset`: a few steps from the hint when it lies
  // near (a group just behind its match, the next match a little ahead),
  // else a binary search.
  constexpr int kNear = 8;
  std::size_t at = hint ? std::min(*hint, count - 1) : 0;
  for (int step = 0; step < kNear && at > 0 && anchors_[at].utf8 > offset; ++step) --at;
  for (int step = 0; step < kNear && at + 1 < count && anchors_[at + 1].utf8 <= offset; ++step) {
    ++at;
  }
  if (anchors_[at].utf8 > offset || (at + 1 < count && anchors_[at + 1].utf8 <= offset)) {
    auto next = std::upper_bound(anchors_.begin(), anchors_.end(), offset,
                                 [](std::size_t u, const Anchor& a) { return u < a.utf8; });
    at = next == anchors_.begin() ? 0 : static_cast<std::size_t>(next - anchors_.begin()) - 1;
  }
  if (hint) *hint = at;
  const Anchor& anchor = anchors_[at];
  const std::size_t delta = offset - anchor.utf8;
  std::size_t result = anchor.text + (anchor.step == Step::kThreeToTwo ? delta / 3 * 2 : delta);
  if (at + 1 < count) result = std::min<std::size_t>(result, anchors_[at + 1].text);
  return result;
}

}  // namespace ferrowick::regex
