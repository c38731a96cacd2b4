// Split, Trim, LeftBytes/RightBytes, EqualsIgnoreCase and the two marker
// searches, with double-byte texts written as their GBK bytes.
#include "text/text.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace ferrowick::text {
namespace {

// GBK bytes used below: 中 D6 D0, 文 CE C4, 乤 81 61 (second byte "a"),
// 臸 C5 5D (second byte "]"), 😀 in GB18030 94 39 FC 36, full-width space A1 A1.
constexpr std::string_view kZhong = "\xD6\xD0";
constexpr std::string_view kWen = "\xCE\xC4";
constexpr std::string_view kCharWithA = "\x81\x61";
constexpr std::string_view kCharWithBracket = "\xC5\x5D";
constexpr std::string_view kEmoji = "\x94\x39\xFC\x36";
constexpr std::string_view kIdeoSpace = "\xA1\xA1";

std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out += p;
  return out;
}

TEST(Split, PiecesAndEdges) {
  struct Case {
    std::string text, separator;
    TextList want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"a;;b;", ";", {"a", "", "b"}},
           {";a", ";", {"", "a"}},  // empty piece before a leading separator
           {";", ";", {""}},
           {"a;", ";", {"a"}},  // empty last piece does not count
           {"abc", ";", {"abc"}},
           {"", ";", {}},  // the empty text gives no pieces
           {"a----b----", "----", {"a", "b"}},
           {"a---b", "--", {"a", "-b"}},
           {Cat({kZhong, ",", kWen}), ",", {std::string(kZhong), std::string(kWen)}},
           // "a" inside 乤 is not a separator; the one after it is.
           {Cat({"x", kCharWithA, "ay"}), "a", {Cat({"x", kCharWithA}), "y"}},
           {Cat({kEmoji, "9"}), "9", {std::string(kEmoji)}},  // 39 inside the emoji is skipped
           {"abc", "", {"abc"}},
       }) {
    SCOPED_TRACE(c.text + " / " + c.separator);
    EXPECT_EQ(Split(c.text, c.separator), c.want);
  }
}

TEST(Trim, SpacesAndFullWidthSpaces) {
  struct Case {
    std::string text, want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"  a b  ", "a b"},
           {Cat({kIdeoSpace, " x", kIdeoSpace, kIdeoSpace}), "x"},
           {"\tx\r\n", "\tx\r\n"},  // tabs, CR and LF stay
           {"   ", ""},
           {"", ""},
           // A1 A1 at the end that is the second byte of 啊 (B0 A1) and a lone
           // A1: not a full-width space.
           {"x\xB0\xA1\xA1", "x\xB0\xA1\xA1"},
           // 啊 followed by a real full-width space.
           {"\xB0\xA1\xA1\xA1", "\xB0\xA1"},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Trim(c.text), c.want);
  }
}

TEST(LeftRightBytes, Bounds) {
  EXPECT_EQ(LeftBytes("abcdef", 2), "ab");
  EXPECT_EQ(RightBytes("abcdef", 2), "ef");
  for (int n : {0, -1, -100}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(LeftBytes("abc", n), "");
    EXPECT_EQ(RightBytes("abc", n), "");
  }
  EXPECT_EQ(LeftBytes("abc", 10), "abc");
  EXPECT_EQ(RightBytes("abc", 10), "abc");
}

TEST(CharactersLength, FourByteCharactersCountOnceAndCutOnesAtTheEnd) {
  struct Case {
    std::string name, text;
    std::size_t count;
    bool keep_cut;
    std::size_t want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"ASCII", "abc", 2, true, 2},
           {"more than there is", "abc", 9, true, 3},
           {"none", "abc", 0, true, 0},
           {"double-byte 中文", "\xD6\xD0\xCE\xC4", 1, true, 2},
           {"four-byte U+1F600 is one", "\x94\x39\xFC\x36x", 1, true, 4},
           {"mixed", "a\xD6\xD0\x81\x30\x81\x30" "b", 3, true, 7},
           {"lone lead byte kept", "a\xD6", 2, true, 2},
           {"lone lead byte left out", "a\xD6", 2, false, 1},
           {"cut four-byte kept", "a\x94\x39\xFC", 2, true, 4},
           {"cut four-byte left out", "a\x94\x39\xFC", 2, false, 1},
           {"a whole last character is never cut", "a\xD6\xD0", 2, false, 3},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CharactersLength(c.text, c.count, c.keep_cut), c.want);
  }
}

TEST(EqualsIgnoreCase, OnlyAsciiLettersFold) {
  EXPECT_TRUE(EqualsIgnoreCase("Content-Type", "content-TYPE"));
  EXPECT_FALSE(EqualsIgnoreCase("abc", "abd"));
  EXPECT_FALSE(EqualsIgnoreCase("abc", "ab"));
  EXPECT_FALSE(EqualsIgnoreCase("[", "{"));  // 0x5B and 0x7B differ by 0x20 but are no letters
  EXPECT_FALSE(EqualsIgnoreCase("\xC1", "\xE1"));
}

TEST(FindForward, StartAndCharacterBoundaries) {
  struct Case {
    std::string text, marker;
    int start;
    bool ignore_case;
    int want;
  };
  const std::string cjk = Cat({kZhong, "a", kCharWithA, "a"});  // D6 D0 61 81 61 61
  for (const Case& c : std::initializer_list<Case>{
           {"abcabc", "bc", 0, false, 2},
           {"abcabc", "bc", 1, false, 2},
           {"abcabc", "bc", 3, false, 5},
           {"abcabc", "bc", 5, false, 5},
           {"abcabc", "bc", 6, false, -1},
           {"abcabc", "bc", 7, false, -1},  // start beyond the last byte
           {"abcabc", "BC", 1, false, -1},
           {"abcabc", "BC", 1, true, 2},
           {"abc", "", 1, false, 1},  // an empty marker is found at 1
           {"abc", "", 3, false, 1},
           {"abc", "", 4, false, -1},  // … unless the range is empty
           {"", "", 1, false, -1},
           {cjk, "a", 1, false, 3},
           {cjk, "a", 4, false, 6},  // the 61 at byte 5 is the second byte of 乤
           {cjk, "A", 4, true, 6},
           {cjk, "aa", 1, false, -1},  // 61 61 at bytes 5-6 starts inside a character
           {Cat({kZhong, kWen}), "\xD0\xCE", 1, false, -1},
           {Cat({kZhong, kWen}), kWen.data(), 1, false, 3},
           // A lead byte at the very end takes no second byte.
           {"ab\xD6", "\xD6", 1, false, 3},
       }) {
    SCOPED_TRACE(c.text + " / " + c.marker + " / " + std::to_string(c.start));
    EXPECT_EQ(FindForward(c.text, c.marker, c.start, c.ignore_case), c.want);
  }
}

TEST(FindBackward, LastMatchWithinFirstBytes) {
  struct Case {
    std::string text, marker;
    int start;
    int want;
  };
  const std::string cjk = Cat({"a", kCharWithA, "b"});  // 61 81 61 62
  for (const Case& c : std::initializer_list<Case>{
           {"abcabc", "bc", 7, 5},
           {"abcabc", "bc", 100, 5},
           {"abcabc", "bc", 6, 2},  // the second one ends at byte 6, outside the first 5
           {"abcabc", "bc", 1, -1},
           {"abcabc", "bc", 0, -1},
           {"aaaa", "aa", 5, 3},  // overlapping: the last start
           {"abc", "", 2, 1},
           {"abc", "", 1, -1},
           {cjk, "a", 5, 1},  // the 61 at byte 3 is the second byte of 乤
       }) {
    SCOPED_TRACE(c.text + " / " + c.marker + " / " + std::to_string(c.start));
    EXPECT_EQ(FindBackward(c.text, c.marker, c.start), c.want);
  }
}

// A long run of double-byte characters, whose second bytes equal the marker,
// is told apart from the marker at every length parity.
TEST(FindForward, LongDoubleByteRuns) {
  for (int run : {0, 1, 2, 7, 64}) {
    SCOPED_TRACE(run);
    std::string text;
    for (int i = 0; i < run; ++i) text += kCharWithBracket;
    text += "]";
    EXPECT_EQ(FindForward(text, "]"), 2 * run + 1);
    EXPECT_EQ(FindBackward(text, "]", static_cast<int>(text.size()) + 1), 2 * run + 1);
    EXPECT_EQ(Split(text, "]").size(), 1u);
  }
}

}  // namespace
}  // namespace ferrowick::text
