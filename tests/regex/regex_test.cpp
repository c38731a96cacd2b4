// The Regex object: its dialect (case, multiline, "." and line feeds, lazy
// quantifiers, ASCII \w, unset groups, empty matches), byte positions in Text
// subjects with double-byte characters, replacement, and bounded runs of
// pathological patterns.
#include "regex/regex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "text/codecs.h"

namespace ferrowick::regex {
namespace {

using std::string_literals::operator""s;
using text::Text;

// Text (GB18030) from a UTF-8 literal, so Chinese can be written as such.
Text G(std::string_view utf8) { return text::Utf8ToText(utf8); }

// The page is Text while the pattern is plain ASCII, so groups come back as GB18030 bytes and are
// compared with G(...). Both lazy groups end at the nearest closing text, which gives one match
// per option line instead of one that spans all three.
TEST(Regex, OptionLinesOfTheWritePage) {
  const Text page =
      "<select>\n"
      "<option value=\"1\" >News</option>\n"
      "<option value=\"7\" >" +
      G("技术") +
      "</option>\n"
      "<option value=\"12\" >Misc</option>\n"
      "</select>";
  Regex regex;
  ASSERT_TRUE(regex.Search("<option value=\"(.*?)\" >(.*?)</option>", page));
  EXPECT_EQ(regex.MatchCount(), 3);
  EXPECT_EQ(regex.SubMatchCount(), 2);
  // Matches and groups both count from 1, match first: (2, 1) is the value of the second option
  // line, (2, 2) its label.
  EXPECT_EQ(regex.SubMatchText(2, 1), "7");
  EXPECT_EQ(regex.SubMatchText(2, 2), G("技术"));
  EXPECT_EQ(regex.SubMatchText(3, 1), "12");
}

// Each row runs on a fresh Regex, so no matches or options carry over from the row before.
TEST(Regex, DialectTable) {
  struct Case {
    std::string name, pattern, subject;
    SearchOptions options;
    int count;
    std::string first;  // text of match 1
  };
  // The counts of empty matches follow from the stepping: x* over "abc" matches before each letter
  // and once at the end, 4 in all, while over two Chinese characters it matches at bytes 0, 2 and
  // 4, so 3. With multiline off, o$ fails on "two\n" because $ does not accept the place before a
  // final line feed.
  for (const Case& c : std::initializer_list<Case>{
           {"case ignored by default", "<A HREF", "<a href=x>", {}, 1, "<a href"},
           {"case sensitive", "<A HREF", "<a href=x>", {.case_sensitive = true}, 0, ""},
           {"dot stops at LF", "a.b", "a\nb", {}, 0, ""},
           {"dot takes CR", "a.b", "a\rb", {}, 1, "a\rb"},
           {"multiline by default", "^\\w+$", "one\ntwo", {}, 2, "one"},
           {"not multiline", "^\\w+", "one\ntwo", {.multiline = false}, 1, "one"},
           {"dollar at the very end only", "o$", "two\n", {.multiline = false}, 0, ""},
           {"lazy", "<b>(.+?)</b>", "<b>1</b><b>2</b>", {}, 2, "<b>1</b>"},
           {"greedy", "<b>(.+)</b>", "<b>1</b><b>2</b>", {}, 1, "<b>1</b><b>2</b>"},
           {"\\w is ASCII", "\\w+", G("中文abc"), {}, 1, "abc"},
           {"[^\\w] takes a Chinese character",
            "=[^\\w]?([-\\w]+)",
            "=" + G("中") + "x",
            {},
            1,
            "=" + G("中") + "x"},
           {"\\d is ASCII", "\\d+", G("１２") + "34", {}, 1, "34"},
           {"\\u escape", "\\u4E2D", G("x中"), {}, 1, G("中")},
           {"\\x escape", "\\x41", "zA", {}, 1, "A"},
           {"unset back-reference matches empty", "(x)?\\1y", "y", {}, 1, "y"},
           {"not global", "\\d", "1 2 3", {.global = false}, 1, "1"},
           {"empty matches step on", "x*", "abc", {}, 4, ""},
           {"empty match then a real one", "a*", "baaac", {}, 4, ""},
           {"empty matches over Chinese", "x*", G("中文"), {}, 3, ""},
           {"lookahead", "\\w+(?=;)", "a; bc;", {}, 2, "a"},
           {"valid pattern, no match", "zzz", "abc", {}, 0, ""},
           {"empty class matches nothing", "a[]", "a[]", {}, 0, ""},
       }) {
    SCOPED_TRACE(c.name);
    Regex regex;
    ASSERT_TRUE(regex.Search(c.pattern, c.subject, c.options));
    EXPECT_EQ(regex.MatchCount(), c.count);
    // An empty text can mean an empty match or no match at all, so only the count above tells "x*"
    // (4 matches) from "zzz" (none).
    EXPECT_EQ(regex.MatchText(1), c.first);
  }
}

TEST(Regex, EmptyMatchesInAGlobalSearch) {
  Regex regex;
  ASSERT_TRUE(regex.Search("a*", "baaac"));
  ASSERT_EQ(regex.MatchCount(), 4);
  // At 0 the b allows only an empty match, so the search steps to 1 and takes "aaa" up to 4. An
  // empty match is accepted right there, before c, and after one more step the end of the subject
  // at 5 gives the last.
  const std::string want[] = {"", "aaa", "", ""};
  const int at[] = {0, 1, 4, 5};
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    // The start value -2 is neither an offset nor the -1 reported for a missing group, so a
    // position that was never written shows up in the check.
    int position = -2;
    EXPECT_EQ(regex.MatchText(n, &position), want[n - 1]);
    EXPECT_EQ(position, at[n - 1]);
  }
}

// The same walk over a subject long enough for machine code: the step after
// an empty match crosses a whole double-byte character.
TEST(Regex, EmptyMatchesInALongGlobalSearch) {
  // One unit is five bytes: b, a, a and the two bytes of the Chinese character. It gives three
  // matches, an empty one before b, "aa", and an empty one before the Chinese character; the end
  // of the subject adds one more, hence 3 * 1000 + 1.
  constexpr int kUnits = 1000;
  std::string subject;
  for (int u = 0; u < kUnits; ++u) subject += "baa" + G("中");
  Regex regex;
  ASSERT_TRUE(regex.Search("a*", subject));
  ASSERT_EQ(regex.MatchCount(), 3 * kUnits + 1);
  for (int u = 0; u < kUnits; ++u) {
    SCOPED_TRACE(u);
    int position = -2;
    ASSERT_EQ(regex.MatchText(3 * u + 1, &position), "");
    // Unit 2, for example, starts at byte 10: its matches lie at 10, 11 and 13, and the next unit
    // begins at 15. A step of one byte after the match at 13 would land inside the character and
    // shift everything that follows.
    ASSERT_EQ(position, 5 * u);
    ASSERT_EQ(regex.MatchText(3 * u + 2, &position), "aa");
    ASSERT_EQ(position, 5 * u + 1);
    ASSERT_EQ(regex.MatchText(3 * u + 3, &position), "");
    ASSERT_EQ(position, 5 * u + 3);
  }
  int position = -2;
  EXPECT_EQ(regex.MatchText(3 * kUnits + 1, &position), "");
  EXPECT_EQ(position, 5 * kUnits);
}

TEST(Regex, PositionsAreByteOffsetsInTheText) {
  struct Case {
    std::string name, pattern, subject;
    int match_at, group_at;
    std::string group;
  };
  // Offsets count GB18030 bytes, not characters: behind the four-byte emoji x is at 4 and b at 5.
  // In "axx" the match starts at 1 and its group at 2, so looking for the group's text from the
  // start of the match would wrongly give 1.
  for (const Case& c : std::initializer_list<Case>{
           {"after two double-byte characters", "(b)", G("中文b"), 4, 4, "b"},
           {"after a four-byte character", "x(b)", G("😀xb"), 4, 5, "b"},
           {"Chinese match and group", G("中(.)"), G("x中文"), 1, 3, G("文")},
           {"after a full-width letter", "(q)", G("ｑq"), 2, 2, "q"},  // caseless: ｑ is not q
           {"group behind an equal text", "x(x)", "axx", 1, 2, "x"},
           {"after bytes that are no character", "(abc)",
            "\x81\x20"
            "abc",
            2, 2, "abc"},
           {"after a lone 0x80", "(a)",
            "\x80"
            "a",
            1, 1, "a"},
       }) {
    SCOPED_TRACE(c.name);
    Regex regex;
    ASSERT_TRUE(regex.Search(c.pattern, c.subject));
    // The checks below need a match: without one group_at would be no valid offset, and substr
    // throws when it starts beyond the end of the subject.
    ASSERT_GE(regex.MatchCount(), 1);
    int match_at = -2, group_at = -2;
    regex.MatchText(1, &match_at);
    EXPECT_EQ(regex.SubMatchText(1, 1, &group_at), c.group);
    EXPECT_EQ(match_at, c.match_at);
    EXPECT_EQ(group_at, c.group_at);
    // Cutting the subject at the reported offset must give back the group, which ties the position
    // to the real bytes and not just to the number in the table.
    EXPECT_EQ(c.subject.substr(static_cast<std::size_t>(group_at), c.group.size()), c.group);
  }
}

// Reading never fails: before any search, and for match or group numbers outside the result, the
// lookups give empty text and zero counts.
TEST(Regex, OutOfRangeAndUnsetGroupsGiveEmptyText) {
  Regex regex;
  EXPECT_EQ(regex.MatchCount(), 0);  // before any Search
  EXPECT_EQ(regex.SubMatchCount(), 0);
  EXPECT_EQ(regex.MatchText(1), "");
  EXPECT_EQ(regex.GetPattern(), "");
  EXPECT_EQ(regex.ReplaceMatches("x"), "");

  ASSERT_TRUE(regex.Search("(a)|(b)", "b"));
  EXPECT_EQ(regex.SubMatchText(1, 1), "");  // took no part
  EXPECT_EQ(regex.SubMatchText(1, 2), "b");
  // The value 7 lets the first row show that a failed lookup writes -1 and does not leave the
  // variable as it was.
  int position = 7;
  // There is one match with two groups, so each pair is out of range in its match or its group
  // number. Group 0 counts as out of range too; the whole match is read through MatchText.
  for (auto [n, k] :
       std::initializer_list<std::pair<int, int>>{{0, 1}, {2, 1}, {1, 0}, {1, 3}, {-1, 1}}) {
    SCOPED_TRACE(std::to_string(n) + "," + std::to_string(k));
    EXPECT_EQ(regex.SubMatchText(n, k, &position), "");
    EXPECT_EQ(position, -1);
  }
  EXPECT_EQ(regex.MatchText(0), "");
  EXPECT_EQ(regex.MatchText(2), "");
}

// Each Search replaces the whole state of the object, also when it fails. The three matches of the
// first run are there so that any left over would be noticed after the pattern that does not
// compile.
TEST(Regex, InvalidPatternAndSecondSearch) {
  Regex regex;
  ASSERT_TRUE(regex.Search("\\d", "1 2 3"));
  EXPECT_EQ(regex.MatchCount(), 3);
  EXPECT_FALSE(regex.Search("(unclosed", "unclosed"));
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.SubMatchCount(), 0);
  EXPECT_EQ(regex.MatchText(1), "");
  // The rejected pattern is still kept and can be read back, although its matches and groups are
  // gone.
  EXPECT_EQ(regex.GetPattern(), "(unclosed");
  // After a failed Search the replacement is empty, not the subject. A valid pattern without a
  // match differs: it gives the subject back unchanged.
  EXPECT_EQ(regex.ReplaceMatches("x"), "");
  ASSERT_TRUE(regex.Search("[a-z]", "ab"));
  EXPECT_EQ(regex.MatchCount(), 2);  // only the new run
  EXPECT_EQ(regex.GetPattern(), "[a-z]");
}

// With quote_marker set, each marker in the pattern becomes a double quote before the search, and
// GetPattern returns the pattern after that change, not the one passed in.
TEST(Regex, QuoteMarker) {
  const Text marker = G("#引号");
  const Text pattern = "href=" + marker + "(.*?)" + marker;
  Regex regex;
  ASSERT_TRUE(regex.Search(pattern, "<a href=\"/a/1.html\">", {.quote_marker = true}));
  EXPECT_EQ(regex.GetPattern(), "href=\"(.*?)\"");
  EXPECT_EQ(regex.SubMatchText(1, 1), "/a/1.html");
  // Left out, the marker is literal text of the pattern.
  ASSERT_TRUE(regex.Search(pattern, "<a href=\"/a/1.html\">"));
  EXPECT_EQ(regex.MatchCount(), 0);
  ASSERT_TRUE(regex.Search(pattern, "href=" + marker + "u" + marker));
  EXPECT_EQ(regex.SubMatchText(1, 1), "u");
}

// ReplaceMatches takes no subject: it works on the subject and the matches stored by the last
// Search. With global off only the first match is stored, so "a1b2" becomes "a#b2".
TEST(Regex, ReplaceMatches) {
  struct Case {
    std::string pattern, subject;
    SearchOptions options;
    std::string replacement, want;
  };
  // In the row with $` and $' the b of "abc" is replaced by the text before it, a, and the text
  // after it, c: a + ac + c gives "aacc". A $ form that names no existing group stays in the
  // output as written.
  for (const Case& c : std::initializer_list<Case>{
           {"(\\d+)", "a1b22", {}, "<$1>", "a<1>b<22>"},
           {"\\d", "a1b2", {}, "[$&]", "a[1]b[2]"},
           {"\\d", "a1b2", {.global = false}, "#", "a#b2"},
           {"b", "abc", {}, "$`$'", "aacc"},
           {"b", "abc", {}, "$$", "a$c"},
           {"(b)", "abc", {}, "$2$0$x", "a$2$0$xc"},  // no group 2: literal
           {"(b)", "abc", {}, "$12", "ab2c"},         // $1 then "2"
           {"(a)|(b)", "b", {}, "[$1]", "[]"},        // an unset group is empty
           {"x", "abc", {}, "y", "abc"},
           {G("文"), G("中文中文"), {}, "$&!", G("中文!中文!")},
       }) {
    SCOPED_TRACE(c.pattern + " / " + c.replacement);
    Regex regex;
    ASSERT_TRUE(regex.Search(c.pattern, c.subject, c.options));
    EXPECT_EQ(regex.ReplaceMatches(c.replacement), c.want);
  }
}

// Search returns true in both cases: the result tells whether the pattern was valid, and a run
// that finds nothing shows only in MatchCount.
TEST(Regex, PathologicalPatternsEndWithoutAMatch) {
  Regex regex;
  // The nested plus can divide 40 letters into runs in 2^39 ways, and the b after them makes $
  // fail for each, so trying them all would practically never end.
  ASSERT_TRUE(regex.Search("(a+)+$", std::string(40, 'a') + "b"));
  EXPECT_EQ(regex.MatchCount(), 0);
  // The inner group may take nothing or grow by one character at a time, and the megabyte of a's
  // holds no x at which the pattern could finish.
  ASSERT_TRUE(regex.Search("(.*?)*x", std::string(1 << 20, 'a')));
  EXPECT_EQ(regex.MatchCount(), 0);
}

TEST(Regex, LargeSubjectsAndInvalidBytes) {
  // A 1 MB subject of mixed text runs through the compiled path.
  std::string page;
  for (int i = 0; i < 20000; ++i) {
    page += "<li>" + G("标题") + "<a href=\"/a/" + std::to_string(i) + ".html\">x</a></li>\n";
  }
  Regex regex;
  ASSERT_TRUE(regex.Search("<a href=\"(/a/\\d+\\.html)\"", page));
  ASSERT_EQ(regex.MatchCount(), 20000);
  int position = 0;
  // Matches count from 1 but the links from 0, so match 20000 is link 19999. Its text is 13 bytes
  // long, the length cut out of the page in the next check.
  EXPECT_EQ(regex.SubMatchText(20000, 1, &position), "/a/19999.html");
  EXPECT_EQ(page.substr(static_cast<std::size_t>(position), 13), "/a/19999.html");

  // Thousands of matches of three groups, one of them unset: every group of
  // every match, and the replacement, read back from the stored rows.
  std::string rows;
  std::string replaced;
  for (int i = 0; i < 3000; ++i) {
    rows += "<" + G("标") + std::to_string(i) + ">";
    replaced += "[" + std::to_string(i) + "]";
  }
  // \S must take the two-byte character whole for \d+ to start at the digits. The group (x)? never
  // takes part, since ">" follows the digits directly.
  ASSERT_TRUE(regex.Search("<(\\S)(\\d+)(x)?>", rows));
  ASSERT_EQ(regex.MatchCount(), 3000);
  // The rows are nothing but matches laid end to end, so the summed length of the earlier matches
  // is the offset of the next: the first row has 5 bytes, and match 2 starts at 5.
  std::size_t at = 0;
  for (int n = 1; n <= 3000; ++n) {
    SCOPED_TRACE(n);
    int position = -2;
    const Text match = regex.MatchText(n, &position);
    ASSERT_EQ(static_cast<std::size_t>(position), at);
    ASSERT_EQ(regex.SubMatchText(n, 1, &position), G("标"));
    ASSERT_EQ(static_cast<std::size_t>(position), at + 1);
    ASSERT_EQ(regex.SubMatchText(n, 2), std::to_string(n - 1));
    ASSERT_EQ(regex.SubMatchText(n, 3, &position), "");
    ASSERT_EQ(position, -1);
    at += match.size();
  }
  EXPECT_EQ(regex.ReplaceMatches("[$2$3]"), replaced);

  // Bytes that are no GB18030 never crash and never hide the ASCII around them.
  std::string noise;
  // As 131 is odd, the sequence runs through all 256 byte values before it repeats, 16 times over
  // in 4096 steps.
  for (int i = 0; i < 4096; ++i) noise += static_cast<char>((i * 131 + 7) % 256);
  ASSERT_TRUE(regex.Search("<a>(\\d+)</a>", noise + "<a>42</a>" + noise));
  // The match count serves as the index of the last match. If nothing matched it is 0, which is
  // out of range, and the empty text fails the check.
  EXPECT_EQ(regex.SubMatchText(regex.MatchCount(), 1), "42");
  // The s suffix keeps the zero byte, at which a plain C string would end. The three bytes before
  // it begin a four-byte character that is never completed.
  ASSERT_TRUE(regex.Search(".", "\x81\x30\x81"s + "\0\xFF"s));
  EXPECT_GE(regex.MatchCount(), 1);
}

}  // namespace
}  // namespace ferrowick::regex

namespace ferrowick::regex {
namespace {

// The limits stop runaway backtracking, not long honest matches.
TEST(Regex, LongMatchesStillSucceed) {
  struct Case {
    std::string_view pattern;
    std::size_t body;
  };
  // The first three patterns run over a body of 2^20 characters. The alternation makes a choice at
  // every single character, which costs a backtracking matcher far more, so it is tried at three
  // smaller lengths.
  for (const Case& c : std::initializer_list<Case>{{"<p>(.*?)</p>", 1 << 20},
                                                   {"<p>([\\s\\S]*?)</p>", 1 << 20},
                                                   {"<p>(a*)</p>", 1 << 20},
                                                   {"<p>((?:a|b)*)</p>", 100'000},
                                                   {"<p>((?:a|b)*)</p>", 8'000},
                                                   {"<p>((?:a|b)*)</p>", 1'500}}) {
    SCOPED_TRACE(std::string(c.pattern) + " over " + std::to_string(c.body));
    Regex regex;
    ASSERT_TRUE(regex.Search(c.pattern, "<p>" + std::string(c.body, 'a') + "</p>"));
    ASSERT_EQ(regex.MatchCount(), 1);
    // The body is a single repeated letter, so its length is enough to compare, and a failure does
    // not print a megabyte of text.
    EXPECT_EQ(regex.SubMatchText(1, 1).size(), c.body);
  }
}

}  // namespace
}  // namespace ferrowick::regex

namespace ferrowick::regex {
namespace {

// Every character of any byte string, valid GB18030 or not, is one match of
// [\s\S]: the match texts, cut from the subject at their reported positions,
// tile the subject exactly.
TEST(Regex, CharacterMatchesTileAnySubject) {
  // The fixed seed gives the same subjects on every run, so a failing round can be repeated.
  std::mt19937 rng(12221);
  for (int round = 0; round < 300; ++round) {
    // Round 0 is one long subject; the others have 0 to 63 bytes. An empty subject has no matches
    // and leaves joined empty, which is right as well.
    const std::size_t length = round == 0 ? 40000 : static_cast<std::size_t>(rng() % 64);
    std::string subject(length, '\0');
    // About three bytes in four are 0x80 or above, so lead bytes often meet a wrong trail byte or
    // the end of the subject.
    for (char& c : subject)
      c = static_cast<char>(rng() % 4 == 0 ? rng() % 0x80 : 0x80 + rng() % 0x80);
    SCOPED_TRACE(::testing::PrintToString(subject.substr(0, 64)));
    Regex regex;
    ASSERT_TRUE(regex.Search("[\\s\\S]", subject));
    std::string joined;
    for (int n = 1; n <= regex.MatchCount(); ++n) {
      int position = -1;
      const Text piece = regex.MatchText(n, &position);
      // Each match must start exactly where the one before ended, so a gap or an overlap fails at
      // the match that causes it. Bytes lost at the very end are caught by the final comparison.
      ASSERT_EQ(static_cast<std::size_t>(position), joined.size());
      joined += piece;
    }
    EXPECT_EQ(joined, subject);
  }
}

}  // namespace
}  // namespace ferrowick::regex

namespace ferrowick::regex {
namespace {

// Instances on different threads share nothing: the first use of the shared
// conversion table and of the converters may happen on several threads at
// once (run under ThreadSanitizer to see it).
TEST(Regex, InstancesOnManyThreads) {
  const Text page =
      G("<li><a href=\"/a/1.html\">标题</a></li>\n<li><a href=\"/a/2.html\">文章</a></li>");
  std::vector<std::thread> threads;
  // The threads only count their failures here, and the main thread checks the total once all have
  // ended.
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        Regex regex;
        // The order matters: the matches are read only after Search has succeeded, and one
        // iteration adds at most one failure.
        if (!regex.Search("<a href=\"(/a/\\d+\\.html)\">(.*?)</a>", page) ||
            regex.MatchCount() != 2 || regex.SubMatchText(2, 2) != G("文章")) {
          ++wrong;
        }
      }
    });
  }
  // The threads use page and wrong by reference, so they must end before these go out of scope;
  // destroying a std::thread that is still joinable would also terminate the program.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace ferrowick::regex
