#include <unicode/ucnv.h>

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "text/gb18030_table.h"
#include "text/internal/fast_paths.h"

namespace ferrowick::text::internal {

namespace {

// The charsets of the GB family as ICU names them: GB18030 itself, GBK
// (code page 936) and GB2312 (EUC-CN). In all three a byte below 0x80 is a
// character of its own, and no byte of 00 … 2F or 3A … 3F ever continues a
// longer one.
constexpr std::array<std::string_view, 3> kFamily = {"gb18030", "windows-936-2000",
                                                     "ibm-1383_P110-1999"};

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// `bytes` decoded by `converter`, with the source offset of every unit.
std::u16string Decode(UConverter* converter, const std::string& bytes,
                      std::vector<int32_t>& offsets) {
  std::u16string units(bytes.size() + 16, u'\0');
  offsets.assign(units.size(), -1);
  UChar* target = units.data();
  const char* source = bytes.data();
  UErrorCode error = U_ZERO_ERROR;
  ucnv_toUnicode(converter, &target, units.data() + units.size(), &source,
                 bytes.data() + bytes.size(), offsets.data(), true, &error);
  if (U_FAILURE(error)) return std::u16string();
  units.resize(static_cast<std::size_t>(target - units.data()));
  offsets.resize(units.size());
  return units;
}

// Reads the charset's ASCII and every pair from ICU. Each pair is followed by
// a space, so that one that forms no character cannot take the next with it.
// The bits of KeptPairs, one a pair at lead << 8 | trail; empty when ASCII
// does not decode as itself.
std::vector<uint64_t> Build(const std::string& name) {
  std::vector<uint64_t> bits;
  UErrorCode error = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(name.c_str(), &error));
  if (U_FAILURE(error) || !converter) return bits;
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr,
                      &error);
  std::vector<int32_t> offsets;
  std::string ascii;
  for (int b = 0; b < 0x80; ++b) ascii += static_cast<char>(b);
  const std::u16string ascii_units = Decode(converter.get(), ascii, offsets);
  if (ascii_units.size() != ascii.size()) return bits;
  for (std::size_t b = 0; b < ascii.size(); ++b) {
    if (ascii_units[b] != b) return bits;
  }
  bits.assign(1024, 0);
  std::string all;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      all += static_cast<char>(lead);
      all += static_cast<char>(trail);
      all += ' ';
    }
  }
  ucnv_reset(converter.get());
  const std::u16string units = Decode(converter.get(), all, offsets);
  const std::size_t count = all.size() / 3;
  std::vector<int> at_lead(count, 0), elsewhere(count, 0);
  std::vector<char16_t> first(count, 0);
  for (std::size_t k = 0; k < units.size(); ++k) {
    const auto pair = static_cast<std::size_t>(offsets[k]) / 3;
    if (offsets[k] < 0 || pair >= count) continue;
    if (offsets[k] % 3 == 0) {
      if (at_lead[pair]++ == 0) first[pair] = units[k];
    } else if (offsets[k] % 3 == 1 || units[k] != u' ') {
      ++elsewhere[pair];
    }
  }
  const uint32_t* gb18030 = Gb18030Table();
  for (std::size_t pair = 0; pair < count; ++pair) {
    const char16_t c = first[pair];
    if (at_lead[pair] != 1 || elsewhere[pair] != 0 || c == 0xFFFD || c == 0xFEFF ||
        (c >= 0xD800 && c <= 0xDFFF)) {
      continue;
    }
    const unsigned lead = static_cast<unsigned char>(all[pair * 3]);
    const unsigned trail = static_cast<unsigned char>(all[pair * 3 + 1]);
    const uint32_t entry = gb18030[c];
    unsigned char form[4];
    std::memcpy(form, &entry, 4);
    if (Gb18030Length(entry) != 2 || form[0] != lead || form[1] != trail) continue;
    const unsigned index = lead << 8 | trail;
    bits[index >> 6] |= uint64_t{1} << (index & 63);
  }
  return bits;
}

}  // namespace

const KeptPairs* KeptPairsFor(std::string_view converter_name) {
  int family = -1;
  for (std::size_t k = 0; k < kFamily.size(); ++k) {
    if (kFamily[k] == converter_name) family = static_cast<int>(k);
  }
  if (family < 0) return nullptr;
  static std::once_flag built[kFamily.size()];
  static std::unique_ptr<KeptPairs> tables[kFamily.size()];
  std::call_once(built[family], [family] {
    std::vector<uint64_t> bits = Build(std::string(kFamily[family]));
    if (bits.empty()) return;
    tables[family] = std::make_unique<KeptPairs>();
    tables[family]->bits_ = std::move(bits);
  });
  return tables[family].get();
}

}  // namespace ferrowick::text::internal
