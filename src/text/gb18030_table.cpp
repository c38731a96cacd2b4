#include "text/gb18030_table.h"

#include <cstring>
#include <string>
#include <vector>

#include <unicode/ucnv.h>

namespace ferrowick::text {

namespace {

using Table = std::vector<uint32_t>;

// Encodes every code point of the plane but the surrogates with ICU in one
// pass; the offsets tell which code point each output byte came from.
Table BuildTable() {
  Table table(0x10000, 0);
  for (uint32_t c = 0; c < 0x80; ++c) {
    const unsigned char form[4] = {static_cast<unsigned char>(c), 0, 0, 0};
    std::memcpy(&table[c], form, 4);
  }
  std::u16string all;
  for (uint32_t c = 0x80; c <= 0xFFFF; ++c) {
    if (c < 0xD800 || c > 0xDFFF) all += static_cast<char16_t>(c);
  }
  all += u'\uFFFD';  // stands for the surrogates
  UErrorCode error = U_ZERO_ERROR;
  UConverter* converter = ucnv_open("gb18030", &error);
  if (U_FAILURE(error) || converter == nullptr) return table;
  std::string bytes(all.size() * 4, '\0');
  std::vector<int32_t> offsets(bytes.size(), -1);
  char* target = bytes.data();
  const UChar* source = all.data();
  ucnv_fromUnicode(converter, &target, bytes.data() + bytes.size(), &source,
                   all.data() + all.size(), offsets.data(), true, &error);
  ucnv_close(converter);
  if (U_FAILURE(error)) return table;
  const std::size_t written = static_cast<std::size_t>(target - bytes.data());
  std::vector<unsigned char> filled(all.size(), 0);
  std::vector<uint32_t> forms(all.size(), 0);
  for (std::size_t i = 0; i < written; ++i) {
    const auto unit = static_cast<std::size_t>(offsets[i]);
    if (unit >= all.size() || filled[unit] == 4) continue;
    unsigned char form[4];
    std::memcpy(form, &forms[unit], 4);
    form[filled[unit]++] = static_cast<unsigned char>(bytes[i]);
    std::memcpy(&forms[unit], form, 4);
  }
  for (std::size_t unit = 0; unit < all.size(); ++unit) {
    const char16_t c = all[unit];
    if (unit + 1 == all.size()) {
      for (uint32_t s = 0xD800; s <= 0xDFFF; ++s) table[s] = forms[unit];
    } else {
      table[c] = forms[unit];
    }
  }
  return table;
}

}  // namespace

const uint32_t* Gb18030Table() {
  static const Table table = BuildTable();
  return table.data();
}

}  // namespace ferrowick::text
