// Base64, the percent decoder and the conversions between Text (GB18030),
// UTF-8 and UTF-16, with the expected GB18030 bytes written out.
#include "text/codecs.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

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

TEST(Utf8ToGbk, CharactersInvalidBytesAndZero) {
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
    EXPECT_EQ(Utf8ToGbk(c.utf8), c.want);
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

}  // namespace
}  // namespace ferrowick::text
