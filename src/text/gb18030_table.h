// The GB18030 form of every code point, for the conversions into Text that
// run over whole pages. The forms of the Basic Multilingual Plane are read
// from ICU's own encoder into a table when the project is built; above it
// GB18030 numbers the code points in one linear run of four-byte forms from
// 90 30 81 30 on.
#pragma once

#include <cstdint>
#include <cstring>

namespace ferrowick::text {

// 65536 entries, one per code point U+0000 … U+FFFF, each holding the
// GB18030 bytes in memory order (one, two or four), the unused bytes zero.
// The surrogates D800 … DFFF hold the form of U+FFFD, as ICU writes a lone
// surrogate.
//   Gb18030Table()[0x4E2D] holds D6 D0 00 00 in memory (中)
const uint32_t* Gb18030Table();

// The count of bytes an entry of Gb18030Table writes: 1 below 0x80, 4 when
// its second byte is a digit (a four-byte form), else 2.
inline std::size_t Gb18030Length(uint32_t entry) {
  unsigned char bytes[4];
  std::memcpy(bytes, &entry, 4);
  if (bytes[0] < 0x80) return 1;
  return (bytes[1] >= 0x30 && bytes[1] <= 0x39) ? 4 : 2;
}

// Writes the four GB18030 bytes of `code_point` (U+10000 … U+10FFFF) at `out`.
//   WriteSupplementary(0x1F600, out) writes 94 39 FC 36 (😀)
inline void WriteSupplementary(uint32_t code_point, char* out) {
  uint32_t index = code_point - 0x10000;
  out[3] = static_cast<char>(0x30 + index % 10);
  index /= 10;
  out[2] = static_cast<char>(0x81 + index % 126);
  index /= 126;
  out[1] = static_cast<char>(0x30 + index % 10);
  index /= 10;
  out[0] = static_cast<char>(0x90 + index);
}

}  // namespace ferrowick::text
