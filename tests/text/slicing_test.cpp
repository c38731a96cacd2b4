// LeftOf, RightOf, Between and ReplacePairs at their edges, with double-byte
// texts written as their GBK bytes.
#include "text/slicing.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace ferrowick::text {
namespace {

constexpr std::string_view kZhong = "\xD6\xD0";                 // 中
constexpr std::string_view kWen = "\xCE\xC4";                   // 文
// A plain byte search for "a" would hit the second half of this character and cut it in two.
constexpr std::string_view kCharWithA = "\x81\x61";             // 乤, second byte "a"
constexpr std::string_view kCharWithBracket = "\xC5\x5D";       // 臸, second byte "]"
// Stands for a double quote when it appears in a marker given to Between or FindMarkers.
constexpr std::string_view kQuoteMarker = "#\xD2\xFD\xBA\xC5";  // #引号

// Joining separate pieces also keeps a hex escape from swallowing a letter that follows it, as
// "\x61" directly before "a" in one literal would.
std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out += p;
  return out;
}

// A start of 0 or more searches forward from that position, a negative one backward from the end.
// In "a.b." a start of -1 still accepts the dot that ends the text, while -2 rules it out and
// falls back to the one at position 2, giving "a". No match and an empty marker both give an empty
// result. In the last row the byte 61 at offset 3 is half of a character, so the match is the real
// "a" at offset 4.
TEST(LeftOf, FirstOccurrenceOrBackwardSearch) {
  struct Case {
    std::string text, marker;
    int start;
    bool ignore_case;
    std::string want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"http://a.cn/list.html", ".html", 0, false, "http://a.cn/list"},
           {"http://a.cn/list.htm", ".html", 0, false, ""},
           {"----x", "----", 0, false, ""},  // marker at position 1
           {"a.b.c", ".", 0, false, "a"},
           {"a.b.c", ".", 3, false, "a.b"},
           {"a.b.c", ".", -1, false, "a.b"},  // the last one
           {"a.b.c", ".", -2, false, "a"},    // last that ends 2 bytes before the end
           {"a.b.", ".", -1, false, "a.b"},
           {"a.b.", ".", -2, false, "a"},
           {"aXb", "x", 0, false, ""},
           {"aXb", "x", 0, true, "a"},
           {"abc", "", 0, false, ""},
           {Cat({kZhong, kCharWithA, "a!"}), "a", 0, false, Cat({kZhong, kCharWithA})},
       }) {
    SCOPED_TRACE(c.text + " / " + c.marker + " / " + std::to_string(c.start));
    EXPECT_EQ(LeftOf(c.text, c.marker, c.start, c.ignore_case), c.want);
  }
}

// The signs work the other way round from LeftOf: 0 or more searches backward, negative searches
// forward. In "a.b.c" a start of 2 passes over the second dot and cuts after the first, giving
// "b.c"; -3 begins at position 3 and cuts after the dot at 4, giving "c". An empty marker returns
// the whole text here, where LeftOf returns nothing.
TEST(RightOf, LastOccurrenceOrForwardSearch) {
  struct Case {
    std::string text, marker;
    int start;
    bool ignore_case;
    std::string want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"user----pw====site", "====", 0, false, "site"},
           {"a====b====c", "====", 0, false, "c"},  // after the second one
           {"abc", "", 0, false, "abc"},            // empty marker: the whole text
           {"abc", "c", 0, false, ""},              // marker ends the text
           {"abc", "x", 0, false, ""},
           {"a.b.c", ".", 2, false, "b.c"},   // ignores the "." ending 2 bytes before the end
           {"a.b.c", ".", -1, false, "b.c"},  // the first one
           {"a.b.c", ".", -3, false, "c"},    // the first at or after position 3
           {"Set-Cookie: A=1", "set-cookie: ", 0, true, "A=1"},
           {Cat({"x]", kCharWithBracket, "y"}), "]", 0, false, Cat({kCharWithBracket, "y"})},
       }) {
    SCOPED_TRACE(c.text + " / " + c.marker + " / " + std::to_string(c.start));
    EXPECT_EQ(RightOf(c.text, c.marker, c.start, c.ignore_case), c.want);
  }
}

// The after-marker counts only when it follows the before-marker, and start applies to the
// before-marker: in "[1][2]" a start of 2 skips the bracket at position 1, finds the one at 4 and
// gives "2".
TEST(Between, EdgeCases) {
  struct Case {
    std::string text, before, after;
    int start;
    std::string want;
  };
  const std::string title = Cat({"<h1>", kZhong, kWen, "</h1>"});
  // The two href rows must agree, since the quote marker in the first is read as the plain quote
  // written in the second. Its data() can initialise a std::string because the view covers a whole
  // zero-terminated literal.
  for (const Case& c : std::initializer_list<Case>{
           {"<h1>A</h1><h1>B</h1>", "<h1>", "</h1>", 0, "A"},
           {title + "<h1>B</h1>", "<h1>", "</h1>", 0, Cat({kZhong, kWen})},
           {"x]a[b", "[", "]", 0, ""},  // the after-marker only before the before-marker
           {"ab", "a", "", 0, ""},      // empty after-marker
           {"ab", "x", "b", 0, ""},
           {"<a></a>", "<a>", "</a>", 0, ""},  // markers side by side
           {"[1][2]", "[", "]", 1, "1"},
           {"[1][2]", "[", "]", 2, "2"},
           {Cat({"[", kCharWithBracket, "x]"}), "[", "]", 0, Cat({kCharWithBracket, "x"})},
           {"<a href=\"u\">", Cat({"href=", kQuoteMarker}), kQuoteMarker.data(), 0, "u"},
           {"<a href=\"u\">", "href=\"", "\"", 0, "u"},
           {"x#y", "#", "y", 0, ""},
       }) {
    SCOPED_TRACE(c.text + " / " + c.before + " / " + c.after);
    EXPECT_EQ(Between(c.text, c.before, c.after, c.start), c.want);
  }
}

TEST(Between, IgnoreCaseAndTextWithoutQuoteMarker) {
  EXPECT_EQ(Between("<TITLE>t</Title>", "<title>", "</title>", 0, true), "t");
  // Without the last argument Between respects case, unlike ReplacePairs, so neither tag is found.
  EXPECT_EQ(Between("<TITLE>t</Title>", "<title>", "</title>"), "");
  // The marker itself in the text is not touched, only in the markers.
  EXPECT_EQ(Between(Cat({"a", kQuoteMarker, "b"}), "a", "b"), kQuoteMarker);
}

// FindMarkers tells which marker Between missed, by the same search.
TEST(FindMarkers, NamesTheMarkerThatIsMissing) {
  struct Case {
    std::string text, before, after;
    MarkersFound want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"<h1>A</h1>", "<h1>", "</h1>", MarkersFound::kBoth},
           {"<a></a>", "<a>", "</a>", MarkersFound::kBoth},  // side by side: found, empty
           {"<h2>A</h1>", "<h1>", "</h1>", MarkersFound::kNoBefore},
           {"x]a[b", "[", "]", MarkersFound::kNoAfter},  // the after-marker only before it
           {"<h1>A", "<h1>", "</h1>", MarkersFound::kNoAfter},
           {"<a href=\"u\">", Cat({"href=", kQuoteMarker}), kQuoteMarker.data(),
            MarkersFound::kBoth},
       }) {
    SCOPED_TRACE(c.text + " / " + c.before + " / " + c.after);
    EXPECT_EQ(FindMarkers(c.text, c.before, c.after), c.want);
    if (c.want != MarkersFound::kBoth) EXPECT_EQ(Between(c.text, c.before, c.after), "");
    // One search for both answers: the same finds, and Between's text as a
    // view into the text.
    const MarkerCut cut = CutBetween(c.text, c.before, c.after);
    EXPECT_EQ(cut.found, c.want);
    EXPECT_EQ(cut.between, Between(c.text, c.before, c.after));
    if (!cut.between.empty()) {
      EXPECT_GE(cut.between.data(), c.text.data());
      EXPECT_LE(cut.between.data() + cut.between.size(), c.text.data() + c.text.size());
    }
  }
}

TEST(ReplacePairs, CountStartCaseAndPairs) {
  struct Case {
    std::string text;
    std::string old1, new1, old2, new2;
    ReplaceOptions options;
    std::string want;
  };
  std::string twelve, ten_done;
  for (int i = 0; i < 12; ++i) {
    twelve += "a/plus/download.php ";
    ten_done += i < 10 ? "a/x/plus/download.php " : "a/plus/download.php ";
  }
  // More occurrences than are looked for before the result is allocated.
  const std::string forty(40, 'a');
  const std::string twenty_done = std::string(20, 'b') + std::string(20, 'a');
  const std::string forty_done(80, 'b');
  for (const Case& c : std::initializer_list<Case>{
           {"A/b/a", "a", "x", "", "", {}, "x/b/x"},
           {twelve, "/plus/download.php", "/x/plus/download.php", "", "", {.count = 10}, ten_done},
           {"/PLUS/Download.php", "/plus/download.php", "/p", "", "", {}, "/p"},
           {"/PLUS/Download.php",
            "/plus/download.php",
            "/p",
            "",
            "",
            {.case_sensitive = true},
            "/PLUS/Download.php"},
           {"aaa", "a", "aa", "", "", {}, "aaaaaa"},   // emitted text is never rescanned
           {"abab", "ab", "ba", "ba", "c", {}, "cc"},  // pair 2 works on pair 1's result
           {"aaaa", "a", "b", "", "", {.start = 3}, "aabb"},
           {"aaaa", "a", "b", "", "", {.start = 0}, "bbbb"},
           {"aaaa", "a", "b", "", "", {.start = 5}, "aaaa"},
           {"aaaa", "a", "b", "", "", {.count = 0}, "aaaa"},
           {"aaaa", "a", "b", "", "", {.count = -3}, "bbbb"},
           {"aaaa", "a", "b", "", "", {.count = 2, .start = 2}, "abba"},
           {"", "a", "b", "", "", {}, ""},
           {"abc", "", "x", "", "", {}, "abc"},  // empty old text changes nothing
           {Cat({kCharWithA, "a"}), "a", "b", "", "", {}, Cat({kCharWithA, "b"})},
           {Cat({kZhong, kWen, kZhong}),
            std::string(kZhong),
            "z",
            "",
            "",
            {},
            Cat({"z", kWen, "z"})},
           {Cat({kZhong, kWen}), "\xD0\xCE", "z", "", "", {}, Cat({kZhong, kWen})},
           {forty, "a", "b", "", "", {.count = 20}, twenty_done},
           {forty, "a", "bb", "", "", {}, forty_done},
           {forty, "a", "", "", "", {.count = 17}, std::string(23, 'a')},
       }) {
    SCOPED_TRACE(c.text + " / " + c.old1);
    EXPECT_EQ(ReplacePairs(c.text, {{c.old1, c.new1}, {c.old2, c.new2}}, c.options), c.want);
    std::string in_place = c.text;
    ReplacePairsInPlace(in_place, {{c.old1, c.new1}, {c.old2, c.new2}}, c.options);
    EXPECT_EQ(in_place, c.want);
  }
}

// A text in which no pair finds anything keeps its own storage: nothing is
// copied.
TEST(ReplacePairsInPlace, LeavesATextWithoutMatchesAsItIs) {
  std::string text(30 * 1024, 'x');
  const char* const storage = text.data();
  ReplacePairsInPlace(text, {{"/plus/download.php", "http://s/plus/download.php"},
                             {"<img src=\"/uploads", "<img src=\"http://s/uploads"}});
  EXPECT_EQ(text.data(), storage);
  EXPECT_EQ(text, std::string(30 * 1024, 'x'));
  ReplacePairsInPlace(text, {{"xx", "y"}}, {.count = 1});
  EXPECT_EQ(text.size(), 30 * 1024 - 1);
  EXPECT_EQ(text.substr(0, 2), "yx");
}

// "{t}" occurs at both ends of the template, so its single pair has to replace both within the
// count of 10.
TEST(ReplacePairs, FivePairsInOrder) {
  const std::string tmpl = "{t}|{c}|{s}|{d}|{k}|{t}";
  EXPECT_EQ(
      ReplacePairs(tmpl, {{"{t}", "T"}, {"{c}", "C"}, {"{s}", "S"}, {"{d}", "D"}, {"{k}", "K"}},
                   {.count = 10}),
      "T|C|S|D|K|T");
}

}  // namespace
}  // namespace ferrowick::text
