// The table-driven conversions every page takes into Text: UTF-8, and the
// GB family's bytes, most of which Text keeps as they are. Each handles what
// it can prove it converts as ICU does (ASCII, well-formed characters, pairs
// that decode and encode back to themselves) and hands every other span to
// ICU, cut where ICU's own conversion starts afresh, so the result is byte
// for byte that of ICU alone.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace ferrowick::text::internal {

// ICU's conversion of a span the fast path leaves to it. `at_start` tells
// that the span begins the whole input (where a byte-order mark is dropped).
class SlowSpans {
 public:
  virtual Text Convert(std::string_view span, bool at_start) = 0;

 protected:
  ~SlowSpans() = default;
};

// `utf8` (any bytes) to Text. A leading EF BB BF is dropped when `drop_bom`.
// Every ill-formed sequence goes to `slow` with the continuation bytes after
// it: a byte that is no continuation (80 … BF) always starts a new sequence.
Text Utf8ToTextFast(std::string_view utf8, bool drop_bom, SlowSpans& slow);

// The two-byte pairs of a charset of the GB family that decode to one
// character whose GB18030 form is the same two bytes, read from ICU.
class KeptPairs {
 public:
  bool Kept(unsigned char lead, unsigned char trail) const {
    const unsigned index = lead << 8 | trail;
    return (bits_[index >> 6] >> (index & 63)) & 1;
  }

 private:
  friend const KeptPairs* KeptPairsFor(std::string_view);
  std::vector<uint64_t> bits_ = std::vector<uint64_t>(1024, 0);
};

// The pairs of the charset ICU names `converter_name` (its canonical name, as
// ucnv_getName gives it), built on first use and kept for the process; null
// for a charset outside the GB family or whose ASCII is not plain ASCII.
const KeptPairs* KeptPairsFor(std::string_view converter_name);

// `bytes` in a charset of the GB family to Text: ASCII and kept pairs copied,
// every other span to `slow`, up to and with the next byte that is never
// part of a longer character in these charsets (00 … 2F and 3A … 3F: ICU
// reads it as itself, whatever came before).
Text KeepDoubleBytesFast(std::string_view bytes, const KeptPairs& pairs, SlowSpans& slow);

}  // namespace ferrowick::text::internal
