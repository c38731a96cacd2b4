// DecodeFromCharset converts a page in steps; a character, a surrogate pair,
// an invalid byte or a combining sequence cut by a step's end must come out
// as from one conversion of the whole page.
#include "text/internal/charset_steps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "text/code_page.h"

namespace ferrowick::text {
namespace {

using std::string_literals::operator""s;

TEST(DecodeFromCharsetInSteps, CharactersCutAtEveryPlace) {
  struct Case {
    std::string name, bytes, charset, want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"three-byte character", "a\xE4\xB8\xAD" "b", "utf-8", "a\xD6\xD0" "b"},
           {"four-byte character, a surrogate pair in UTF-16", "<\xF0\x9F\x98\x80>", "utf-8",
            "<\x94\x39\xFC\x36>"},
           {"surrogate pair from UTF-16LE", "x\0\x3D\xD8\x00\xDEy\0"s, "utf-16le",
            "x\x94\x39\xFC\x36y"},
           {"invalid byte", "a\xFF" "b", "utf-8", "a\x84\x31\xA4\x37" "b"},
           {"character cut off by an ASCII byte", "\xE4\xB8!", "utf-8", "\x84\x31\xA4\x37!"},
           {"character cut off by the end", "ok\xE4\xB8", "utf-8", "ok\x84\x31\xA4\x37"},
           {"combining sequence, not composed", "e\xCC\x81" "e\xCC\x81", "utf-8",
            "e\x81\x30\xBC\x37" "e\x81\x30\xBC\x37"},
           {"byte-order mark dropped", "\xEF\xBB\xBFok", "utf-8", "ok"},
           {"byte-order mark kept when not first", "a\xEF\xBB\xBF", "utf-8", "a\x84\x31\x95\x33"},
           {"UTF-16 byte-order mark", "\xFF\xFE" "A\0B\0"s, "utf-16", "AB"},
           {"0x80 in windows-1252", "1\x80", "windows-1252", "1\xA2\xE3"},
           {"four-byte gb18030", "\x81\x30\x81\x30z", "gb18030", "\x81\x30\x81\x30z"},
           {"ISO-2022-JP shift", "\x1B$B\x46\x7C\x4B\x5C\x1B(Bok", "iso-2022-jp",
            "\xC8\xD5\xB1\xBEok"},
           {"ISO-8859-1", "caf\xE9", "ISO-8859-1", "caf\xA8\xA6"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeFromCharset(c.bytes, c.charset), c.want);
    for (std::size_t step = 1; step <= c.bytes.size() + 1; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      EXPECT_EQ(internal::DecodeFromCharsetInSteps(c.bytes, c.charset, step), c.want);
    }
  }
}

// Random bytes in charsets of every kind (multi-byte, shifting, with a
// byte-order mark, single-byte): every small step gives what one step does.
TEST(DecodeFromCharsetInSteps, RandomBytesInEveryStep) {
  std::uint32_t seed = 12345;
  const auto next_byte = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<char>(seed >> 16);
  };
  for (const char* charset : {"utf-8", "utf-16", "utf-16be", "utf-32", "gb18030", "big5",
                              "shift_jis", "euc-jp", "euc-kr", "iso-2022-jp", "utf-7",
                              "windows-1252", "koi8-r", "hz-gb-2312"}) {
    for (int round = 0; round < 20; ++round) {
      std::string bytes;
      for (int i = 0; i < 40; ++i) bytes += next_byte();
      SCOPED_TRACE(std::string(charset) + ", round " + std::to_string(round));
      const std::optional<Text> whole = DecodeFromCharset(bytes, charset);
      ASSERT_TRUE(whole.has_value());
      for (std::size_t step = 1; step <= 9; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        EXPECT_EQ(internal::DecodeFromCharsetInSteps(bytes, charset, step), whole);
      }
    }
  }
}

TEST(DecodeFromCharsetInSteps, PageLongerThanAStep) {
  // 中 (three UTF-8 bytes) repeated past several full steps, so characters
  // straddle the production step's ends too.
  std::string page = "\xEF\xBB\xBF";
  Text want;
  for (std::size_t i = 0; i < 3 * internal::kCharsetStep; ++i) {
    page += "\xE4\xB8\xAD";
    want += "\xD6\xD0";
  }
  EXPECT_EQ(DecodeFromCharset(page, "utf-8"), want);
  EXPECT_EQ(internal::DecodeFromCharsetInSteps(page, "utf-8", 7), want);
}

}  // namespace
}  // namespace ferrowick::text
