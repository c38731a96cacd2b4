#include "text/double_byte_table.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "text/code_page.h"

namespace ferrowick::text {

namespace {

constexpr int kLeads = 0xFE - 0x81 + 1;   // lead bytes 81..FE
constexpr int kTrails = 0xFE - 0x40 + 1;  // trail bytes 40..FE (7F is no trail)

using Table = std::vector<uint32_t>;

// Decodes every lead, trail pair with ICU in one pass: the pairs are laid out
// as one text, and the code-unit offsets tell which character each came from.
Table BuildTable() {
  std::string all;
  all.reserve(kLeads * kTrails * 2);
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      all += static_cast<char>(lead);
      all += static_cast<char>(trail == 0x7F ? 0x40 : trail);  // 7F stays unused below
    }
  }
  std::vector<int32_t> offsets;
  const std::u16string utf16 = TextToUtf16(all, &offsets);
  // Count the code units of each pair; a pair that decodes to one BMP unit
  // other than U+FFFD is a character.
  std::vector<int> units(kLeads * kTrails, 0);
  std::vector<char16_t> first(kLeads * kTrails, 0);
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const std::size_t pair = static_cast<std::size_t>(offsets[i]) / 2;
    if (pair >= units.size()) continue;
    if (offsets[i] % 2 != 0) units[pair] = 2;  // a unit from a trail byte alone: no character
    if (units[pair]++ == 0) first[pair] = utf16[i];
  }
  Table table(kLeads * kTrails, 0);
  for (std::size_t pair = 0; pair < table.size(); ++pair) {
    const int trail = 0x40 + static_cast<int>(pair % kTrails);
    const char16_t c = first[pair];
    if (trail == 0x7F || units[pair] != 1 || c == 0xFFFD || (c >= 0xD800 && c <= 0xDFFF)) {
      continue;
    }
    if (c < 0x80) continue;  // not a two-byte character
    if (c < 0x800) {
      table[pair] = 2u << 24 | (0xC0u | c >> 6) << 8 | (0x80u | (c & 0x3F));
    } else {
      table[pair] = 3u << 24 | (0xE0u | c >> 12) << 16 | (0x80u | ((c >> 6) & 0x3F)) << 8 |
                    (0x80u | (c & 0x3F));
    }
  }
  return table;
}

// The pair table from the packed one, each entry's bytes laid out in memory
// order.
Table BuildPairTable(const uint32_t* packed_table) {
  Table table(1 << 16, 0);
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const uint32_t packed = packed_table[(lead - 0x81) * kTrails + (trail - 0x40)];
      const int length = static_cast<int>(packed >> 24);
      if (length == 0) continue;
      unsigned char bytes[4] = {0, 0, 0, static_cast<unsigned char>(length)};
      for (int k = 0; k < length; ++k) {
        bytes[k] = static_cast<unsigned char>(packed >> (8 * (length - 1 - k)));
      }
      std::memcpy(&table[static_cast<std::size_t>(lead | trail << 8)], bytes, 4);
    }
  }
  return table;
}

}  // namespace

const uint32_t* DoubleBytePairTable() {
  static const Table table = BuildPairTable(DoubleByteUtf8Table());
  return table.data();
}

const uint32_t* DoubleByteUtf8Table() {
  static const Table table = BuildTable();
  return table.data();
}

uint32_t DoubleByteUtf8(unsigned char lead, unsigned char trail) {
  if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE) return 0;
  return DoubleByteUtf8Table()[(lead - 0x81) * kTrails + (trail - 0x40)];
}

}  // namespace ferrowick::text
