// The table-driven conversions into Text against ICU alone: the GB18030
// table for every code point, and the UTF-8 and GB family conversions on
// every short sequence, on edge cases and on random bytes, in every step.
#include "text/internal/fast_paths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "text/code_page.h"
#include "text/codecs.h"
#include "text/gb18030_table.h"
#include "text/internal/charset_steps.h"
#include "text/internal/icu_reference.h"

namespace ferrowick::text {
namespace {

using std::string_literals::operator""s;

// Each input in this suite is decoded under all of these names, also when its bytes are invalid in
// that charset. A new name must be one ICU can open, or ExpectAsIcu stops at its ASSERT.
constexpr const char* kCharsets[] = {"utf-8", "UTF8",  "gb18030", "GB18030",
                                     "GBK",   "cp936", "GB2312",  "euc-cn"};

// The length follows from the size of `c`, with no check for surrogates: 0xD800 comes out as ED A0
// 80, which is ill-formed UTF-8. The caller's loop over all values thus covers invalid input too.
std::string Utf8Of(uint32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+4E2D gives E4 B8 AD: 0x4E2D >> 12 is 4, the middle six bits are 0x38 and the low six are
    // 0x2D. The shift binds tighter than the bitwise or.
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// The fast conversions of `bytes` equal ICU's alone, for Utf8ToText and for
// DecodeFromCharset from every charset, in one step and in small ones.
void ExpectAsIcu(const std::string& bytes, bool small_steps = true) {
  EXPECT_EQ(Utf8ToText(bytes), internal::IcuUtf8ToText(bytes));
  for (const char* charset : kCharsets) {
    SCOPED_TRACE(charset);
    const std::optional<Text> want = internal::IcuDecodeFromCharset(bytes, charset);
    // A failed ASSERT returns from this helper only, skipping the remaining charsets; the calling
    // test goes on.
    ASSERT_TRUE(want.has_value());
    EXPECT_EQ(DecodeFromCharset(bytes, charset), want);
    if (!small_steps) continue;
    // These steps end at varying places inside three- and four-byte characters, so the state
    // carried between steps is tested as well.
    for (std::size_t step : {1, 2, 3, 5}) {
      EXPECT_EQ(internal::DecodeFromCharsetInSteps(bytes, charset, step), want);
    }
  }
}

TEST(Gb18030Table, EveryCodePointOfThePlaneAsIcuEncodesIt) {
  const uint32_t* table = Gb18030Table();
  for (uint32_t c = 0; c <= 0xFFFF; ++c) {
    const std::u16string unit(1, static_cast<char16_t>(c));
    // The form of U+0000 is written out by hand. Surrogates are looked up as single units here, so
    // their entries must match what Utf16ToText gives for a lone one.
    const Text want = c == 0 ? Text(1, '\0') : Utf16ToText(unit);
    // The entry is read in memory order, so the first encoded byte must lie at its lowest address,
    // whatever the machine's byte order.
    const Text got(reinterpret_cast<const char*>(&table[c]), Gb18030Length(table[c]));
    ASSERT_EQ(got, want) << "U+" << std::hex << c;
  }
}

TEST(Gb18030Table, EverySupplementaryCodePointAsIcuEncodesIt) {
  std::u16string all;
  Text ours;
  for (uint32_t c = 0x10000; c <= 0x10FFFF; ++c) {
    // U+1F600 less 0x10000 is 0xF600; its upper bits give 0xD83D and its low ten bits 0xDE00.
    all += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    all += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    char form[4];
    WriteSupplementary(c, form);
    ours.append(form, 4);
  }
  // A plain comparison keeps a failure from printing two strings of 4 MB each.
  EXPECT_TRUE(Utf16ToText(all) == ours);
}

TEST(FastPaths, EdgeCasesAsIcu) {
  // An entry holding a zero byte needs the `s` suffix, or the string would end there. Literals are
  // split where a following digit would be read as part of the hex escape.
  for (const std::string& bytes : std::initializer_list<std::string>{
           "",
           "a",
           "\xEF\xBB\xBF",
           "\xEF\xBB\xBFok",
           "a\xEF\xBB\xBF",
           "\x84\x31\x95\x33ok",
           "\x80",
           "1\x80"
           "2",
           "\xFF",
           "\xFE",
           "\x81",
           "\x81\x30",
           "\x81\x30\x81",
           "\x81\x30\x81\x30",
           "\x81\x30\x81\x30z",
           "\x81\x30\x81x",
           "\x81\x30x",
           "\x81x",
           "\x81\x7F",
           "\x81\x40",
           "\xA1\xA1",
           "\xA1\x41",
           "\xA2\xE3",
           "\x94\x39\xFC\x36",
           "\xE3\x32\x9A\x35",
           "\xE3\x32\x9A\x36",
           "\x84\x31\xA4\x39",
           "\x84\x31\xA5\x30",
           "\xFE\x39\xFE\x39",
           "\xC0\xAF",
           "\xC1\xBF",
           "\xC2\x80",
           "\xDF\xBF",
           "\xE0\x80\x80",
           "\xE0\xA0\x80",
           "\xED\x9F\xBF",
           "\xED\xA0\x80",
           "\xED\xBF\xBF",
           "\xEE\x80\x80",
           "\xEF\xBF\xBF",
           "\xEF\xBF\xBE",
           "\xF0\x80\x80\x80",
           "\xF0\x90\x80\x80",
           "\xF4\x8F\xBF\xBF",
           "\xF4\x90\x80\x80",
           "\xF5\x80\x80\x80",
           "\xF8\x88\x80\x80\x80",
           "\xE4\xB8",
           "\xE4\xB8!",
           "ok\xE4\xB8",
           "\xE4\xB8\xE4\xB8\xAD",
           "\xF0\x9F\x98",
           "\xF0\x9F\x98\x80\x80",
           "a\0b"s,
           "\0\xE4\xB8\xAD"s,
           "\xE4\xB8\xAD\0\xFF"s,
           "\xD6\xD0\xCE\xC4",
           "\xD6\xD0\0\xCE"s,
           "\xFE\x50\xFE\xA0",
           "\xA8\xBC\xA8\xBF",
           "\xA6\xD9\xA6\xDF",
           "\xA1\xA4\xA1\xAA",
           "\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80 x",
       }) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    ExpectAsIcu(bytes);
  }
}

// Every one- and two-byte sequence, and every three-byte one that starts
// with a lead byte, between bytes that start afresh and bytes that do not.
TEST(FastPaths, EveryShortSequenceAsIcu) {
  // "0" can be the second byte of a four-byte GB18030 form, "a" the trail of a pair, and B8
  // continues a UTF-8 character, so the filler may be drawn into the sequence before it.
  for (const std::string& around : {"<"s, "0"s, "a"s, "\x81"s, "\xD6\xD0"s, "\xB8"s}) {
    SCOPED_TRACE(testing::PrintToString(around));
    std::string all;
    for (int a = 0; a < 256; ++a) {
      for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(a);
        all += static_cast<char>(b);
        all += around;
      }
    }
    // One string holds all 65536 pairs, so the small steps are left out.
    ExpectAsIcu(all, false);
    all.clear();
    for (int a = 0xC0; a < 256; ++a) {
      // The range 0x70 to 0xC7 takes in the UTF-8 continuation bytes 0x80 to 0xBF and some
      // neighbours on both sides.
      for (int b = 0x70; b < 0xC8; ++b) {
        for (int c = 0x70; c < 0xC8; ++c) {
          all += static_cast<char>(a);
          all += static_cast<char>(b);
          all += static_cast<char>(c);
          all += around;
        }
      }
    }
    ExpectAsIcu(all, false);
  }
}

// Every four-byte form of the GB18030 ranges, and every code point of
// Unicode in UTF-8, each behind a space and behind a Chinese character.
TEST(FastPaths, EveryFourByteFormAndEveryCodePointAsIcu) {
  for (const std::string& between : {" "s, "\xD6\xD0"s}) {
    std::string forms;
    // That makes 126 * 10 * 126 * 10 = 1587600 forms, including those that stand for no character.
    for (int b1 = 0x81; b1 <= 0xFE; ++b1) {
      for (int b2 = 0x30; b2 <= 0x39; ++b2) {
        for (int b3 = 0x81; b3 <= 0xFE; ++b3) {
          for (int b4 = 0x30; b4 <= 0x39; ++b4) {
            forms += static_cast<char>(b1);
            forms += static_cast<char>(b2);
            forms += static_cast<char>(b3);
            forms += static_cast<char>(b4);
            forms += between;
          }
        }
      }
    }
    for (const char* charset : {"gb18030", "GBK", "GB2312"}) {
      SCOPED_TRACE(charset);
      EXPECT_TRUE(DecodeFromCharset(forms, charset) ==
                  internal::IcuDecodeFromCharset(forms, charset));
    }
    std::string utf8;
    // Starts at 1 because Utf8ToText stops at a zero byte: U+0000 in front would leave the rest
    // uncompared.
    for (uint32_t c = 1; c <= 0x10FFFF; ++c) {
      utf8 += Utf8Of(c);
      // Separators come only after every seventh value, so runs of adjacent characters are tested
      // too. D6 D0 is itself invalid as UTF-8.
      if (c % 7 == 0) utf8 += between;
    }
    EXPECT_TRUE(Utf8ToText(utf8) == internal::IcuUtf8ToText(utf8));
    EXPECT_TRUE(DecodeFromCharset(utf8, "utf-8") == internal::IcuDecodeFromCharset(utf8, "utf-8"));
  }
}

// Random bytes drawn from the kinds that matter (ASCII, digits, lead and
// continuation bytes, 0x80, FF), many texts of a few hundred bytes.
TEST(FastPaths, RandomBytesAsIcu) {
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  std::uint32_t seed = 2027;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so only the upper 16 are used.
    return seed >> 16;
  };
  constexpr unsigned char kKinds[] = {'a',  ' ',  '<',  '0',  '9',  0x00, 0x40, 0x7F, 0x80,
                                      0x81, 0x84, 0x90, 0xA1, 0xB8, 0xBF, 0xC2, 0xD6, 0xE3,
                                      0xE4, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFE, 0xFF};
  for (int text = 0; text < 3000; ++text) {
    std::string bytes;
    const unsigned length = next() % 64;
    for (unsigned k = 0; k < length; ++k) {
      // About half the bytes come from the list and the rest from the whole byte range.
      bytes += static_cast<char>(next() % 2 ? kKinds[next() % sizeof kKinds] : next() % 256);
    }
    SCOPED_TRACE(testing::PrintToString(bytes));
    ExpectAsIcu(bytes, text % 10 == 0);
    // HasFailure also sees failed EXPECTs, which HasFatalFailure would miss; the loop ends at the
    // first text that differs.
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace ferrowick::text
