#include <algorithm>
#include <cstring>

#include "text/gb18030_table.h"
#include "text/internal/ascii_copy.h"
#include "text/internal/fast_paths.h"
#include "text/internal/text_writer.h"

namespace ferrowick::text::internal {

namespace {

inline bool Continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// ASCII runs are copied in blocks of this size at most, so that the room
// asked for stays small.
constexpr std::size_t kAsciiBlock = 4096;

}  // namespace

Text Utf8ToTextFast(std::string_view utf8, bool drop_bom, SlowSpans& slow) {
  const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  if (drop_bom && n >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF) i = 3;
  const uint32_t* table = Gb18030Table();
  TextWriter writer(n);
  char* out = writer.at();
  char* room_end = writer.end();
  // Room for the widest step of the loop: four bytes written plus the block
  // copies' overrun.
  constexpr std::size_t kStepRoom = 16;
  while (i < n) {
    if (static_cast<std::size_t>(room_end - out) < kStepRoom) {
      writer.Set(out);
      out = writer.Room(kStepRoom);
      room_end = writer.end();
    }
    const unsigned char b0 = in[i];
    if (b0 < 0x80) {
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
    if ((b0 & 0xF0) == 0xE0) {
      // The common case: a run of three-byte characters (Chinese text), as
      // long as each is well-formed and there is room for its form.
      std::size_t k = i;
      while (k + 2 < n && static_cast<std::size_t>(room_end - out) >= 4) {
        const unsigned char lead = in[k], b1 = in[k + 1], b2 = in[k + 2];
        if ((lead & 0xF0) != 0xE0 || ((b1 << 8 | b2) & 0xC0C0) != 0x8080) break;
        const uint32_t c = (lead & 0x0Fu) << 12 | (b1 & 0x3Fu) << 6 | (b2 & 0x3Fu);
        if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) break;
        const uint32_t entry = table[c];
        std::memcpy(out, &entry, 4);
        out += Gb18030Length(entry);
        k += 3;
      }
      if (k != i) {
        i = k;
        continue;
      }
    }
    uint32_t code_point = 0;
    std::size_t length = 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
      if (i + 2 < n && Continuation(in[i + 1]) && Continuation(in[i + 2])) {
        code_point = (b0 & 0x0Fu) << 12 | (in[i + 1] & 0x3Fu) << 6 | (in[i + 2] & 0x3Fu);
        if (code_point >= 0x800 && (code_point < 0xD800 || code_point > 0xDFFF)) length = 3;
      }
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      if (i + 1 < n && Continuation(in[i + 1])) {
        code_point = (b0 & 0x1Fu) << 6 | (in[i + 1] & 0x3Fu);
        length = 2;
      }
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      if (i + 3 < n && Continuation(in[i + 1]) && Continuation(in[i + 2]) &&
          Continuation(in[i + 3])) {
        code_point = (b0 & 0x07u) << 18 | (in[i + 1] & 0x3Fu) << 12 | (in[i + 2] & 0x3Fu) << 6 |
                     (in[i + 3] & 0x3Fu);
        if (code_point >= 0x10000 && code_point <= 0x10FFFF) length = 4;
      }
    }
    if (length == 4) {
      WriteSupplementary(code_point, out);
      out += 4;
      i += 4;
      continue;
    }
    if (length != 0) {
      const uint32_t entry = table[code_point];
      std::memcpy(out, &entry, 4);
      out += Gb18030Length(entry);
      i += length;
      continue;
    }
    // An ill-formed sequence: ICU takes it with the continuation bytes that
    // follow, since the next byte that is none starts afresh.
    std::size_t span_end = i + 1;
    while (span_end < n && Continuation(in[span_end])) ++span_end;
    const Text converted = slow.Convert(utf8.substr(i, span_end - i), i == 0);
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
