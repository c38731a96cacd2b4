#include "regex/internal/subject.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "regex/internal/block_copy.h"
#include "text/code_page.h"
#include "text/double_byte_table.h"
#include "text/text.h"

namespace ferrowick::regex::internal {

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

using Anchor = OffsetMap::Anchor;
using Step = OffsetMap::Step;

// The anchors of a conversion, written through a cursor the loop keeps in a
// local; the store grows rarely.
struct AnchorStore {
  std::unique_ptr<Anchor[]> data;
  std::size_t capacity = 0;
  Anchor* end() const { return data.get() + capacity; }
};

// Makes room for at least `more` anchors after `next` and returns the cursor
// at the same place in the new storage.
[[gnu::noinline]] Anchor* Grow(AnchorStore& store, Anchor* next, std::size_t more) {
  const std::size_t used = static_cast<std::size_t>(next - store.data.get());
  const std::size_t capacity = std::max(store.capacity * 2, used + more);
  std::unique_ptr<Anchor[]> bigger(new Anchor[capacity]);
  if (used > 0) std::memcpy(bigger.get(), store.data.get(), used * sizeof(Anchor));
  store.data = std::move(bigger);
  store.capacity = capacity;
  return store.data.get() + used;
}

struct Written {
  char* out;
  Anchor* next;
};

// Appends the UTF-8 of text[begin, end), a character the fast paths leave to
// ICU (a four-byte character, bytes that form none, a lone 0x80), at `out`,
// each character behind an anchor of its own.
Written AppendSlow(std::string_view text, std::size_t begin, std::size_t end, const char* base,
                   char* out, AnchorStore& store, Anchor* next) {
  std::vector<int32_t> offsets;
  const std::u16string utf16 = text::TextToUtf16(text.substr(begin, end - begin), &offsets);
  if (static_cast<std::size_t>(store.end() - next) < utf16.size()) {
    next = Grow(store, next, utf16.size());
  }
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
    *next++ = {static_cast<uint32_t>(out - base), static_cast<uint32_t>(from), Step::kOneToOne};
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
  return {out, next};
}

// The conversion loop over `text` into `base` (room for 3 bytes a Text byte
// and 32 more), with `Blocks` one of the sets of block_copy.h; returns the
// UTF-8 length. Everything the loop touches lives in locals: stores through
// a char pointer would otherwise force members back to memory at every byte.
template <class Blocks>
[[gnu::always_inline]] inline Written ConvertWith(std::string_view text, char* const base,
                                                  AnchorStore& store) {
  const uint32_t* pairs = text::DoubleBytePairTable();
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  char* out = base;
  std::size_t i = 0;
  // How the last anchor steps, if it may go on covering what follows.
  Step open = Step::kClosed;
  // Each turn of the loop below adds at most one anchor, the slow path
  // aside, which makes its own room.
  Anchor* next = store.data.get();
  Anchor* limit = store.end();
  auto anchor = [base](Anchor* at, char* utf8, std::size_t from, Step step) {
    *at = {static_cast<uint32_t>(utf8 - base), static_cast<uint32_t>(from), step};
  };
  // The entry of the pair at `at`; the table holds 0 for any pair that is no
  // two-byte character.
  auto pair = [in, n, pairs](std::size_t at) -> uint32_t {
    return at + 1 < n ? pairs[in[at] | in[at + 1] << 8] : 0;
  };
  while (i < n) {
    if (next == limit) {
      next = Grow(store, next, 1);
      limit = store.end();
    }
    if (in[i] < 0x80) {
      if (open != Step::kOneToOne) {
        anchor(next++, out, i, Step::kOneToOne);
        open = Step::kOneToOne;
      }
      const std::size_t ascii = Blocks::CopyAscii(in + i, n - i, out);
      i += ascii;
      out += ascii;
      continue;
    }
    uint32_t entry = pair(i);
    if (text::PairUtf8Length(entry) == 3) {
      if (open != Step::kThreeToTwo) {
        anchor(next++, out, i, Step::kThreeToTwo);
        open = Step::kThreeToTwo;
      }
      // The common case: a run of characters of three UTF-8 bytes each,
      // eight at a time where the processor can, then two, then one. Four
      // bytes stored for each, the last overwritten by what follows (the
      // buffer has room for it).
      const std::size_t grouped = Blocks::ThreeByteGroups(in + i, n - i, pairs, out);
      i += grouped;
      out += grouped / 2 * 3;
      while (i + 3 < n) {
        const uint32_t first = pairs[in[i] | in[i + 1] << 8];
        const uint32_t second = pairs[in[i + 2] | in[i + 3] << 8];
        if (text::PairUtf8Length(first & second) != 3) break;  // 3 & 2 == 2, 3 & 0 == 0
        std::memcpy(out, &first, 4);
        std::memcpy(out + 3, &second, 4);
        out += 6;
        i += 4;
      }
      for (entry = pair(i); text::PairUtf8Length(entry) == 3; entry = pair(i)) {
        std::memcpy(out, &entry, 4);
        out += 3;
        i += 2;
      }
      continue;
    }
    if (text::PairUtf8Length(entry) == 2) {
      if (open != Step::kOneToOne) {
        anchor(next++, out, i, Step::kOneToOne);
        open = Step::kOneToOne;
      }
      std::memcpy(out, &entry, 4);
      out += 2;
      i += 2;
      continue;
    }
    const std::size_t length = SlowCharLength(text, i);
    const Written written = AppendSlow(text, i, i + length, base, out, store, next);
    out = written.out;
    next = written.next;
    limit = store.end();
    open = Step::kClosed;
    i += length;
  }
  if (next == limit) next = Grow(store, next, 1);
  anchor(next++, out, n, Step::kOneToOne);
  return {out, next};
}

#if FERROWICK_BLOCK_COPY_X86
[[gnu::target("avx2")]] Written ConvertAvx2(std::string_view text, char* base, AnchorStore& store) {
  return ConvertWith<Avx2Blocks>(text, base, store);
}
Written ConvertSse2(std::string_view text, char* base, AnchorStore& store) {
  return ConvertWith<Sse2Blocks>(text, base, store);
}
#endif
Written ConvertWords(std::string_view text, char* base, AnchorStore& store) {
  return ConvertWith<WordBlocks>(text, base, store);
}

Written Convert(std::string_view text, char* base, AnchorStore& store, BlockSet set) {
  switch (BlockSetAvailable(set) ? set : BestBlockSet()) {
#if FERROWICK_BLOCK_COPY_X86
    case BlockSet::kAvx2:
      return ConvertAvx2(text, base, store);
    case BlockSet::kSse2:
      return ConvertSse2(text, base, store);
#endif
    default:
      return ConvertWords(text, base, store);
  }
}

}  // namespace

bool BlockSetAvailable(BlockSet set) {
  switch (set) {
    case BlockSet::kWords:
      return true;
#if FERROWICK_BLOCK_COPY_X86
    case BlockSet::kSse2:
      return true;  // part of every x86-64 processor
    case BlockSet::kAvx2: {
      static const bool avx2 = __builtin_cpu_supports("avx2");
      return avx2;
    }
#endif
    default:
      return false;
  }
}

BlockSet BestBlockSet() {
  static const BlockSet best = BlockSetAvailable(BlockSet::kAvx2)   ? BlockSet::kAvx2
                               : BlockSetAvailable(BlockSet::kSse2) ? BlockSet::kSse2
                                                                    : BlockSet::kWords;
  return best;
}

Utf8Subject::Utf8Subject(std::string_view text) : Utf8Subject(text, BestBlockSet()) {}

Utf8Subject::Utf8Subject(std::string_view text, BlockSet set)
    // A byte gives at most three UTF-8 bytes (a lone byte that becomes U+FFFD
    // or a lone 0x80 that becomes the euro sign); 32 more for block copies.
    : utf8_(new char[3 * text.size() + 32]) {
  AnchorStore store;
  store.capacity = text.size() / 16 + 2;  // a few anchors a line of markup: rarely grown
  store.data.reset(new Anchor[store.capacity]);
  const Written written = Convert(text, utf8_.get(), store, set);
  size_ = static_cast<std::size_t>(written.out - utf8_.get());
  const std::size_t count = static_cast<std::size_t>(written.next - store.data.get());
  offsets_ = OffsetMap(std::move(store.data), count);
}

std::size_t OffsetMap::TextOffset(std::size_t offset, std::size_t* hint) const {
  const std::size_t count = count_;
  const Anchor* anchors = anchors_.get();
  if (count == 0) return offset;
  // The anchor at or before `offset`: a few steps from the hint when it lies
  // near (a group just behind its match, the next match a little ahead),
  // else a binary search.
  constexpr int kNear = 8;
  std::size_t at = hint ? std::min(*hint, count - 1) : 0;
  for (int step = 0; step < kNear && at > 0 && anchors[at].utf8 > offset; ++step) --at;
  for (int step = 0; step < kNear && at + 1 < count && anchors[at + 1].utf8 <= offset; ++step) {
    ++at;
  }
  if (anchors[at].utf8 > offset || (at + 1 < count && anchors[at + 1].utf8 <= offset)) {
    const Anchor* next =
        std::upper_bound(anchors, anchors + count, offset,
                         [](std::size_t u, const Anchor& a) { return u < a.utf8; });
    at = next == anchors ? 0 : static_cast<std::size_t>(next - anchors) - 1;
  }
  if (hint) *hint = at;
  const Anchor& anchor = anchors[at];
  const std::size_t delta = offset - anchor.utf8;
  std::size_t result = anchor.text + (anchor.step == Step::kThreeToTwo ? delta / 3 * 2 : delta);
  if (at + 1 < count) result = std::min<std::size_t>(result, anchors[at + 1].text);
  return result;
}

}  // namespace ferrowick::regex::internal
