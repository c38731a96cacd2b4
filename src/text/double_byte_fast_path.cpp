#include <algorithm>

#include "text/internal/ascii_copy.h"
#include "text/internal/fast_paths.h"
#include "text/internal/text_writer.h"

namespace ferrowick::text::internal {

namespace {

// A byte ICU reads as itself in the GB family whatever came before: it never
// continues a two- or four-byte character.
inline bool StartsAfresh(unsigned char b) { return b < 0x30 || (b > 0x39 && b < 0x40); }

constexpr std::size_t kAsciiBlock = 4096;

}  // namespace

Text KeepDoubleBytesFast(std::string_view bytes, const KeptPairs& pairs, SlowSpans& slow) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  TextWriter writer(n);
  char* out = writer.at();
  char* room_end = writer.end();
  constexpr std::size_t kStepRoom = 16;
  std::size_t i = 0;
  while (i < n) {
    if (static_cast<std::size_t>(room_end - out) < kStepRoom) {
      writer.Set(out);
      out = writer.Room(kStepRoom);
      room_end = writer.end();
    }
    const unsigned char lead = in[i];
    if (lead < 0x80) {
      const std::size_t block = std::min(n - i, kAsciiBlock);
      if (static_cast<std::size_t>(room_end - out) < block + kStepRoom) {
        writer.Set(out);
        out = writer.Room(block + kStepRoom);
        room_end = writer.end();
      }
      const std::size_t ascii = CopyAscii(in + i, block, out);
      i += ascii;
      out += ascii;
      continue;
    }
    if (i + 1 < n && pairs.Kept(lead, in[i + 1])) {
      out[0] = static_cast<char>(lead);
      out[1] = static_cast<char>(in[i + 1]);
      out += 2;
      i += 2;
      continue;
    }
    // A four-byte character, a lone 0x80, a pair that forms no character or
    // changes: ICU takes it and what follows up to and with the next byte
    // that starts afresh. That byte goes with the span: a sequence cut by the
    // end of the input is replaced whole, one cut by a byte that cannot
    // continue it only in its first byte, the rest read again.
    std::size_t span_end = i + 1;
    while (span_end < n && !StartsAfresh(in[span_end])) ++span_end;
    if (span_end < n) ++span_end;
    const Text converted = slow.Convert(bytes.substr(i, span_end - i), i == 0);
    writer.Set(out);
    writer.Append(converted);
    out = writer.at();
    room_end = writer.end();
    i = span_end;
  }
  writer.Set(out);
  return std::move(writer).Take();
}

}  // namespace ferrowick::text::internal
