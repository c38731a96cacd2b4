// The UTF-8 form of every two-byte GB18030 character, read once from ICU's
// converter into a table, for the conversions that run over whole pages
// (the regex subject). Anything else (four-byte characters, bytes that form no
// character, the lone 0x80) is left to ICU by the caller.
#pragma once

#include <bit>
#include <cstdint>

namespace ferrowick::text {

// The UTF-8 bytes of the two-byte character lead, trail packed as
// (length << 24) | bytes, the first byte highest; 0 when lead, trail is not a
// two-byte character. Thread-safe; the table is built on first use.
//   DoubleByteUtf8(0xD6, 0xD0) == 0x03E4B8AD  (中, E4 B8 AD)
uint32_t DoubleByteUtf8(unsigned char lead, unsigned char trail);

// The whole table, for loops over long texts: entry (lead - 0x81) * 191 +
// (trail - 0x40) for lead 81..FE and trail 40..FE, as DoubleByteUtf8 gives it.
const uint32_t* DoubleByteUtf8Table();

// The same characters for the tightest loops: 65536 entries, entry
// lead | trail << 8 for every pair of bytes (so any two bytes index it, no
// range checks), 0 when the pair is not a two-byte character. An entry's four
// bytes in memory are the UTF-8 bytes (two or three) and then their count in
// its last byte: copying the entry's four bytes writes the character, and
// PairUtf8Length reads the count.
//   DoubleBytePairTable()[0xD6 | 0xD0 << 8] holds E4 B8 AD 03 in memory (中)
const uint32_t* DoubleBytePairTable();

// The count of UTF-8 bytes an entry of DoubleBytePairTable holds: 0, 2 or 3.
inline uint32_t PairUtf8Length(uint32_t entry) {
  if constexpr (std::endian::native == std::endian::little) {
    return entry >> 24;
  } else {
    return entry & 0xFF;
  }
}

}  // namespace ferrowick::text
