// Base64, the percent decoder and the conversions between Text (GB18030),
// UTF-8 and UTF-16, with the expected GB18030 bytes written out.
#include "text/codecs.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "text/code_page.h"

namespace ferrowick::text {
namespace {

using std::string_literals::operator""s;

// 中文 and 😀 in UTF-8 and in GB18030.
constexpr std::string_view kZhongWenUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";
constexpr std::string_view kZhongWenText = "\xD6\xD0\xCE\xC4";
constexpr std::string_view kEmojiUtf8 = "\xF0\x9F\x98\x80";
constexpr std::string_view kEmojiText = "\x94\x39\xFC\x36";
constexpr std::string_view kReplacementText = "\x84\x31\xA4\x37";  // U+FFFD

TEST(Base64Encode, PaddingAndBytes) {
  struct Case {
    std::string data, want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"", ""},
           {"f", "Zg=="},
           {"fo", "Zm8="},
           {"foo", "Zm9v"},
           {"foobar", "Zm9vYmFy"},
           {"user:pass", "dXNlcjpwYXNz"},
           {"\x00\xFF\xFE"s, "AP/+"},
       }) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(Base64Encode(c.data), c.want);
  }
  std::string want;
  for (int i = 0; i < 40; ++i) want += "YWFh";
  EXPECT_EQ(Base64Encode(std::string(120, 'a')), want);  // no line breaks
}

TEST(UrlDecode, EscapesAndBadSequences) {
  struct Case {
    std::string text, want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"plain text", "plain text"},
           {"a+b", "a+b"},  // a plus sign stays
           {"%41%42", "AB"},
           {"%e4%b8%ad", "\xE4\xB8\xAD"},
           {"%E4%B8%AD", "\xE4\xB8\xAD"},
           {"width:100%;", "width:100%;"},  // not an escape: kept, the walk goes on after it
           {"100%zz!", "100%zz!"},
           {"%4g%41", "%4gA"},
           {"%%41", "%%41"},  // the second "%" is one of the two bytes the first consumes
           {"50%", "50%"},    // a "%" at the end consumes only what remains
           {"5%A", "5%A"},
           {"%", "%"},
           {"%00x", "\0x"s},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(UrlDecode(c.text), c.want);
  }
}

TEST(UrlDecode, FromUtf8) {
  EXPECT_EQ(UrlDecode("%E4%B8%AD%e6%96%87", true), kZhongWenText);
  // A UTF-8 page keeps its ASCII markup byte for byte.
  const std::string page = "<div class=\"alert\">"s + std::string(kZhongWenUtf8) + "</div>";
  EXPECT_EQ(UrlDecode(page, true),
            "<div class=\"alert\">"s + std::string(kZhongWenText) + "</div>");
  EXPECT_EQ(UrlDecode("plain", true), "plain");
}

TEST(Utf8ToText, CharactersInvalidBytesAndZero) {
  struct Case {
    std::string utf8, want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {std::string(kZhongWenUtf8), std::string(kZhongWenText)},
           {std::string(kEmojiUtf8), std::string(kEmojiText)},  // no "?" for what GBK lacks
           {"\xC3\xA9", "\xA8\xA6"},                            // é
           {"a\xFF"
            "b",
            "a" + std::string(kReplacementText) + "b"},
           {"\xE4\xB8", std::string(kReplacementText)},  // cut short
           {"ab\0cd"s, "ab"},                            // up to the zero byte
           {"", ""},
       }) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ToText(c.utf8), c.want);
  }
}

TEST(IsValidUtf8, WellFormedSequencesOnly) {
  struct Case {
    const char* name;
    std::string bytes;
    bool want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"empty", "", true},
           {"ASCII", "href=\"(.*?)\"\r\n", true},
           {"a zero byte is U+0000", "a\0b"s, true},
           {"two, three and four bytes",
            "\xC3\xA9" + std::string(kZhongWenUtf8) + std::string(kEmojiUtf8), true},
           {"the last code point, U+10FFFF", "\xF4\x8F\xBF\xBF", true},
           {"a noncharacter, U+FFFF", "\xEF\xBF\xBF", true},
           {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
           {"overlong two bytes", "\xC0\xAF", false},
           {"overlong three bytes", "\xE0\x80\xAF", false},
           {"overlong four bytes", "\xF0\x80\x80\xAF", false},
           {"a high surrogate, U+D800", "\xED\xA0\x80", false},
           {"a low surrogate, U+DFFF", "\xED\xBF\xBF", false},
           {"cut at the end", "a\xE9\x93", false},
           {"cut before ASCII", "\xE9\x93z", false},
           {"a lone trail byte", "a\x80", false},
           {"bytes no UTF-8 holds", "\xFE\xFF", false},
           {"a lead byte past F4", "\xF5\x80\x80\x80", false},
           {"GBK text", "x\xC1\xB4\xBD\xD3y", false},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsValidUtf8(c.bytes), c.want);
  }
}

TEST(TextToUtf8, RoundTripAndEuro) {
  const std::string utf8 = "<p>"s + std::string(kZhongWenUtf8) + std::string(kEmojiUtf8) + "</p>";
  const Text text = Utf8ToText(utf8);
  EXPECT_EQ(text, "<p>"s + std::string(kZhongWenText) + std::string(kEmojiText) + "</p>");
  EXPECT_EQ(TextToUtf8(text), utf8);
  // Byte 0x80 alone is the euro sign of code page 936, as is GB18030's A2 E3.
  EXPECT_EQ(TextToUtf8("1\x80"), "1\xE2\x82\xAC");
  EXPECT_EQ(TextToUtf8("1\xA2\xE3"), "1\xE2\x82\xAC");
}

TEST(TextToUtf8, InvalidBytesBecomeReplacementCharacters) {
  for (const std::string& bad : {"\xD6"s, "a\xFF"s, "\x81\x20x"s, "\x81\x30\x81"s}) {
    SCOPED_TRACE(bad);
    const std::string utf8 = TextToUtf8(bad);
    EXPECT_NE(utf8.find("\xEF\xBF\xBD"), std::string::npos) << utf8;
  }
}

TEST(TextToWide, SizesAndTerminator) {
  struct Case {
    std::string text, want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"", ""},
           {"a", "a\0\0\0"s},  // one code unit and the terminator
           {std::string(kZhongWenText), "\x2D\x4E\x87\x65\0\0"s},
           {std::string(kEmojiText), "\x3D\xD8\x00\xDE\0\0"s},  // a surrogate pair
           {"a\0b"s, "a\0\0\0"s},                               // the text ends at its zero
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToWide(c.text), c.want);
  }
}

TEST(WideToText, ComposesAndStopsAtZero) {
  struct Case {
    std::string wide, want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"", ""},
           {"\x2D\x4E\x87\x65\0\0"s, std::string(kZhongWenText)},
           {"e\0\x01\x03"s, "\xA8\xA6"},  // e + combining acute composes to é
           {"a\0\0\0b\0"s, "a"},          // ends early at a zero code unit
           {"a\0b"s, "a"},                // an odd last byte is no code unit
           {"\x3D\xD8\x00\xDE"s, std::string(kEmojiText)},
           {"\x3D\xD8"
            "a\0"s,
            std::string(kReplacementText) + "a"},  // a lone surrogate
       }) {
    SCOPED_TRACE(c.wide);
    EXPECT_EQ(WideToText(c.wide), c.want);
  }
}

TEST(DecodeFromCharset, AliasesCaseAndUnknownNames) {
  for (std::string_view name : {"utf-8", "UTF8", "Utf-8"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(DecodeFromCharset(kZhongWenUtf8, name), kZhongWenText);
  }
  EXPECT_EQ(DecodeFromCharset("\xA4\xA4\xA4\xE5", "big5"), kZhongWenText);
  EXPECT_EQ(DecodeFromCharset("\xE9", "ISO-8859-1"), "\xA8\xA6");
  EXPECT_EQ(DecodeFromCharset("\x80", "windows-1252"), "\xA2\xE3");
  EXPECT_EQ(DecodeFromCharset("\xEF\xBB\xBFok", "utf-8"), "ok");  // the BOM is dropped
  EXPECT_EQ(DecodeFromCharset("abc", "no-such-set"), std::nullopt);
  EXPECT_EQ(DecodeFromCharset("abc", ""), std::nullopt);
}

// What `decode` gives on a thread of its own, whose converters are all freshly
// opened: the reference for a converter that has served other calls before.
template <typename Decode>
auto OnFreshThread(Decode decode) {
  decltype(decode()) result;
  std::thread([&] { result = decode(); }).join();
  return result;
}

TEST(DecodeFromCharset, ReusedConvertersKeepNothingFromEarlierCalls) {
  struct Call {
    std::string_view name;
    std::string bytes, charset;
  };
  // Each call leaves its converter in a state a careless reuse would carry
  // into the next one: a character cut off at the end, a shift into another
  // character set never shifted back, a byte-order mark that picked an order,
  // an unknown name in between, and more charsets than a thread keeps open.
  const std::vector<Call> calls = {
      {"UTF-8 cut inside a character", "ok\xE4\xB8", "utf-8"},
      {"UTF-8 tail of that character", "\xAD!", "utf-8"},
      {"ISO-2022-JP left in JIS X 0208", "\x1B$B\x46\x7C\x4B", "iso-2022-jp"},
      {"ISO-2022-JP plain ASCII", "FA|K", "iso-2022-jp"},
      {"UTF-16 little-endian by its BOM",
       "\xFF\xFE"
       "A\0"
       "B"s,
       "utf-16"},
      {"UTF-16 without BOM", "\0A\0B"s, "utf-16"},
      {"UTF-7 left inside base64", "+AGEAYg", "utf-7"},
      {"UTF-7 plain", "AGE-x", "utf-7"},
      {"Shift_JIS cut after a lead byte", "a\x93", "shift_jis"},
      {"Shift_JIS trail alone",
       "\xFA"
       "b",
       "shift_jis"},
      {"unknown name", "abc", "no-such-set"},
      {"big5", "\xA4\xA4\xA4", "big5"},
      {"euc-kr", "\xC7\xD1\xC7", "euc-kr"},
      {"windows-1252", "caf\xE9 \x80", "windows-1252"},
      {"iso-8859-5", "\xB0\xB1", "iso-8859-5"},
      {"koi8-r", "\xC1\xC2", "koi8-r"},
      {"gb18030 cut inside a four-byte character", "\x81\x30\x81", "gb18030"},
      {"gb18030 after it", "\x30z", "gb18030"},
      {"utf-16le odd byte", "A\0B"s, "utf-16le"},
      {"ISO-2022-JP again, ASCII, after the cache went round", "FA|K", "iso-2022-jp"},
      {"UTF-8 again", "\xAD!", "utf-8"},
  };
  std::vector<std::optional<Text>> fresh;
  for (const Call& call : calls) {
    fresh.push_back(OnFreshThread([&] { return DecodeFromCharset(call.bytes, call.charset); }));
  }
  // The same calls one after another on one thread, twice round, must each
  // give what a fresh converter gives.
  std::thread([&] {
    for (int round = 0; round < 2; ++round) {
      for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(std::string(calls[i].name) + ", round " + std::to_string(round));
        EXPECT_EQ(DecodeFromCharset(calls[i].bytes, calls[i].charset), fresh[i]);
      }
    }
  }).join();
  // A few of the fresh results written out, so the reference is not itself
  // carrying state.
  EXPECT_EQ(fresh[1], std::string(kReplacementText) + "!");
  EXPECT_EQ(fresh[3], "FA|K");
  EXPECT_EQ(fresh[5], "AB");
  EXPECT_EQ(fresh[10], std::nullopt);
}

TEST(TextToUtf16, ReusedConverterAfterACutCharacter) {
  // A Text ending in a lone lead byte, then Texts whose first byte would
  // complete it: each decodes as on its own.
  const std::vector<std::string> texts = {"a\x81", "\x30\x81\x30", "\xD6",
                                          "\xD0",  "\x80",         std::string(kZhongWenText)};
  for (int round = 0; round < 2; ++round) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(text);
      EXPECT_EQ(TextToUtf16(text), OnFreshThread([&] { return TextToUtf16(text); }));
      const std::u16string utf16 = TextToUtf16(text);
      EXPECT_EQ(Utf16ToText(utf16), OnFreshThread([&] { return Utf16ToText(utf16); }));
    }
  }
  EXPECT_EQ(TextToUtf16("\xD0"), u"\uFFFD");
  EXPECT_EQ(TextToUtf16("\x80"), u"\u20AC");
}

TEST(DecodeFromCharset, NamedGb18030NeverTakesTheTextDecoder) {
  // Text decodes a lone 0x80 as the euro sign; a page declared as gb18030
  // decodes it as ICU's gb18030 does. Both converters share a name, so each
  // call must still get its own.
  const std::optional<Text> declared =
      OnFreshThread([] { return DecodeFromCharset("\x80", "gb18030"); });
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(TextToUtf16("\x80"), u"\u20AC");
    EXPECT_EQ(DecodeFromCharset("\x80", "gb18030"), declared);
  }
  EXPECT_NE(declared, "\xA2\xE3");  // not the euro sign
}

TEST(DecodeFromCharset, ACompoundTextPageLeavesAConverterThatClosesCleanly) {
  // A page may declare X11 compound text. ICU 72 breaks such a converter when
  // its substitution string is set: closing it later (at the end of the
  // thread that cached it) read a null pointer and ended the process.
  for (const char* name : {"x11-compound-text", "COMPOUND_TEXT"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(OnFreshThread([name] { return DecodeFromCharset("abc", name); }), "abc");
  }
}

}  // namespace
}  // namespace ferrowick::text
