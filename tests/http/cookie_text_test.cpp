/*
 * Checks how cookie texts are merged and how cookies are collected from response header lines,
 * with fixed tables and with a slow reference merge. The reference lists the new cookies first,
 * adds old ones whose names are not yet in the list, drops deletion markers and passes the joined
 * text to a second step that leaves out exact repeats. Random and very long texts go through both
 * merges, which must give identical bytes. One test feeds collected cookies straight into a merge,
 * so that a cookie refused by the first step is seen to stay out of the stored text.
 */
#include "http/cookie_text.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "text/slicing.h"

namespace ferrowick::http {
namespace {

using text::Text;
using text::TextList;

// The merge as it was first written, with a scan of the list for each name
// and each entry: the reference the hashed merge must agree with exactly.
Text ReferenceJoinDistinct(std::string_view text, std::string_view separator) {
  TextList seen;
  Text result;
  for (Text& piece : text::Split(text, separator)) {
    bool repeat = false;
    for (const Text& earlier : seen) repeat = repeat || earlier == piece;
    if (repeat) continue;
    result += piece;
    result += separator;
    // Moved only after its bytes are in result, since a moved-from piece has no dependable
    // content.
    seen.push_back(std::move(piece));
  }
  // Each kept piece put a separator behind it, so the last one is cut off here. The sizes become
  // int before the subtraction: an empty result with "; " gives -2, where unsigned arithmetic
  // would wrap to a huge count.
  return text::LeftBytes(result,
                         static_cast<int>(result.size()) - static_cast<int>(separator.size()));
}

Text ReferenceMergeCookies(std::string_view cookie_text, std::string_view new_cookies) {
  // New cookies enter the list without a name check, so x=1 and x=2 can both stand in it.
  TextList merged = text::Split(TidyCookies(new_cookies), "; ");
  for (Text& old_cookie : text::Split(TidyCookies(cookie_text), "; ")) {
    bool named = false;
    for (const Text& entry : merged) named = named || CookieName(entry) == CookieName(old_cookie);
    // The list grows as old cookies are accepted, so a later old cookie is also held against
    // earlier old ones: of a=1; a=2 with nothing new, only a=1 gets in.
    if (!named) merged.push_back(std::move(old_cookie));
  }
  Text joined;
  for (const Text& entry : merged) {
    // Markers go only now, after taking part in the name check. With a=1; b=2 and the new
    // a=deleted, the marker first keeps the old a=1 out and then drops out itself, leaving b=2.
    // Removing it earlier would let a=1 back in.
    if (entry.size() >= 8 && entry.ends_with("=deleted")) continue;
    joined += entry;
    joined += "; ";
  }
  joined = text::LeftBytes(joined, static_cast<int>(joined.size()) - 2);
  // New cookies were not compared with one another above, so an exact repeat such as x=1; x=1 is
  // still in the text and is left out here.
  return ReferenceJoinDistinct(joined, "; ");
}

// A cookie text of up to `pieces` pieces drawn from names, values, separators,
// spaces, the deletion marker and double-byte characters (a lone lead byte
// among them, which takes the byte after it).
Text RandomCookieText(std::mt19937& random, int pieces) {
  // "; " is listed twice, so it is drawn twice as often as another piece and more texts split into
  // several cookies.
  static const std::vector<std::string_view> kPieces = {
      "a", "b", "A", "sid", "=", "1", "2", "x=1", "flag", "; ", "; ", ";", " ", "  ",
      "deleted", "=deleted", "\xA1\xA1", "\xD6\xD0", "\x81", ";;", "=="};
  std::uniform_int_distribution<int> count(0, pieces);
  // Both bounds of the distribution are inclusive, hence the size less one.
  std::uniform_int_distribution<std::size_t> pick(0, kPieces.size() - 1);
  Text text;
  for (int n = count(random); n > 0; --n) text += kPieces[pick(random)];
  return text;
}

TEST(MergeCookies, NewCookiesFirstDeletedDroppedRepeatsLeftOut) {
  struct Case {
    std::string_view old_cookies, new_cookies, want;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"a=1; b=2", "b=3; d=4", "b=3; d=4; a=1"},
           {"a=1; b=2", "a=deleted", "b=2"},
           {"a=1;", "", "a=1"},
           {"", "", ""},
           {"", "x=1; x=1", "x=1"},
           {"", "x=1; x=2", "x=1; x=2"},    // same name, other value: both stay
           {"A=1", "a=2", "a=2; A=1"},      // names compare with letter case
           {"", "a=DELETED", "a=DELETED"},  // only the exact lower-case marker
           {"a=1; a=2", "", "a=1"},         // a later old cookie of a seen name goes
           {"  a=1; b=2  ", "  c=3;  ", "c=3; a=1; b=2"},
           {"flag; a=1", "flag", "flag; a=1"},  // a cookie without "=" is its own name
           {"a=1", "b=deleted", "a=1"},
           {"sid=\xD6\xD0", "k=v", "k=v; sid=\xD6\xD0"}}) {
    SCOPED_TRACE(std::string(c.old_cookies) + " + " + std::string(c.new_cookies));
    EXPECT_EQ(MergeCookies(c.old_cookies, c.new_cookies), c.want);
    // Stored back over the cookie text it was merged from, as the clients do.
    Text cookie_text(c.old_cookies);
    // The argument is the very text being assigned to, so a result that still pointed into it
    // would show up as a wrong value here.
    cookie_text = MergeCookies(cookie_text, c.new_cookies);
    EXPECT_EQ(cookie_text, c.want);
  }
}

TEST(MergeCookies, AgreesWithTheListScanningMergeOnRandomTexts) {
  // The fixed seed repeats the same texts on each run with the same standard library, so a case
  // number from a failure can be found again.
  std::mt19937 random(20151);
  for (int i = 0; i < 20000; ++i) {
    const Text old_cookies = RandomCookieText(random, 14);
    const Text new_cookies = RandomCookieText(random, 10);
    SCOPED_TRACE("case " + std::to_string(i) + ": [" + old_cookies + "] + [" + new_cookies + "]");
    ASSERT_EQ(MergeCookies(old_cookies, new_cookies),
              ReferenceMergeCookies(old_cookies, new_cookies));
    ASSERT_EQ(JoinDistinct(old_cookies, "; "), ReferenceJoinDistinct(old_cookies, "; "));
    // No random piece holds a comma, so this covers a separator that does not occur in the text.
    ASSERT_EQ(JoinDistinct(new_cookies, ","), ReferenceJoinDistinct(new_cookies, ","));
  }
}

TEST(MergeCookies, AgreesWithTheListScanningMergeOnThousandsOfCookies) {
  // Names repeat, values differ, some entries are deleted: every rule at work
  // over one long text.
  Text old_cookies, new_cookies;
  for (int i = 0; i < 3000; ++i) {
    // Names run from c0 to c1699 and then start again with other values: c500=2 comes at i = 500
    // and c500=1 at i = 2200, and the later one must go.
    old_cookies += "c" + std::to_string(i % 1700) + "=" + std::to_string(i % 3) + "; ";
    if (i % 7 == 0) new_cookies += "c" + std::to_string(i % 500) + "=n; ";
    // c506=deleted takes out both old cookies named c506, while c1705=deleted matches no old name
    // and simply vanishes.
    if (i % 11 == 0) new_cookies += "c" + std::to_string(i) + "=deleted; ";
  }
  const Text merged = MergeCookies(old_cookies, new_cookies);
  EXPECT_EQ(merged, ReferenceMergeCookies(old_cookies, new_cookies));
  // Merging the result with nothing leaves it alone because no name is left in it twice: the "=n"
  // names would first repeat at i = 3500. A result like x=1; x=2 would shrink to x=1 here.
  EXPECT_EQ(merged, MergeCookies(merged, ""));
}

TEST(MergeCookies, TidiesBothTextsFirstAndLeavesThemAsTheyWere) {
  const Text cookie_text = " a=1 ";
  const Text new_cookies = " b=2;";
  // The tidied text ends in a separator, while the merged text below has none at its end.
  EXPECT_EQ(TidyCookies(new_cookies), "b=2; ");
  EXPECT_EQ(MergeCookies(cookie_text, new_cookies), "b=2; a=1");
  EXPECT_EQ(cookie_text, " a=1 ");
  EXPECT_EQ(new_cookies, " b=2;");
}

TEST(CollectSetCookies, NameValuePairsOfTheSetCookieLines) {
  struct Case {
    const char* name;
    std::string_view header_lines, want;
  };
  // A line counts only if it has "Set-Cookie: " in exactly this form. The two removal rules
  // differ: without a semicolon a second marker inside the value goes too, with one it stays. An
  // empty value still brings its separator, hence the leading "; " in one result.
  for (const Case& c : std::initializer_list<Case>{
           {"two lines, attributes dropped",
            "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; Path=/\r\nSet-Cookie: b=2; HttpOnly\r\n\r\n",
            "a=1; b=2"},
           {"no semicolon: the line without its Set-Cookie:", "Set-Cookie:  b=2 \r\n", "b=2"},
           {"every Set-Cookie: removed, any case", "Set-Cookie: a=SET-COOKIE:1", "a=1"},
           {"between the first marker and the first semicolon", "Set-Cookie: x=set-cookie:y; z",
            "x=set-cookie:y"},
           {"other letter case is another name", "set-cookie: a=1\r\nSET-COOKIE: b=2", ""},
           {"no space after the colon is another name", "Set-Cookie:a=1", ""},
           {"an empty value still counts", "Set-Cookie: ;\r\nSet-Cookie: b=2", "; b=2"},
           {"full-width spaces trimmed", "Set-Cookie: \xA1\xA1k=v\xA1\xA1", "k=v"},
           {"no header lines", "", ""},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CollectSetCookies(c.header_lines), c.want);
  }
}

TEST(CollectSetCookies, DropsACookieHoldingAControlByte) {
  struct Case {
    const char* name;
    std::string_view header_lines, want;
  };
  using namespace std::string_view_literals;
  // Lines end at CR LF together, so a lone CR or LF stays inside its cookie and condemns it
  // instead of starting a new line. The sv suffix keeps the bytes after an embedded NUL, where a
  // plain literal would end, and \0002 is the NUL \000 followed by the digit 2.
  for (const Case& c : std::initializer_list<Case>{
           {"lone CR inside the value, next to a good one",
            "HTTP/1.1 302 Found\r\nSet-Cookie: bad=x\ry; Path=/\r\nSet-Cookie: sid=42\r\n\r\n",
            "sid=42"},
           {"lone CR without attributes", "Set-Cookie: bad=x\ry\r\nSet-Cookie: sid=42", "sid=42"},
           {"CR in the name", "Set-Cookie: b\rad=1; Path=/\r\nSet-Cookie: sid=42", "sid=42"},
           {"NUL in the value", "Set-Cookie: a=1\0002; Path=/\r\nSet-Cookie: sid=42"sv, "sid=42"},
           {"LF in the value", "Set-Cookie: a=1\n2\r\nSet-Cookie: sid=42", "sid=42"},
           {"tab in the value", "Set-Cookie: a=1\t2\r\nSet-Cookie: sid=42", "sid=42"},
           {"0x01 in the value", "Set-Cookie: a=\x01\r\nSet-Cookie: sid=42", "sid=42"},
           {"0x1F in the value", "Set-Cookie: a=\x1F\r\nSet-Cookie: sid=42", "sid=42"},
           {"DEL in the value", "Set-Cookie: a=\x7F; Path=/\r\nSet-Cookie: sid=42", "sid=42"},
           {"a CR at the very end: dropped", "Set-Cookie: a=1\r", ""},
           {"control bytes only in the attributes: kept",
            "Set-Cookie: a=1; Path=/\rx\x01\r\nSet-Cookie: sid=42", "a=1; sid=42"},
           {"space and 0x80 are no control bytes", "Set-Cookie: a=1 2\r\nSet-Cookie: b=\x80",
            "a=1 2; b=\x80"},
           {"Chinese value kept", "Set-Cookie: n=\xD6\xD0\xCE\xC4", "n=\xD6\xD0\xCE\xC4"},
           {"every cookie bad", "Set-Cookie: a=\r1\r\nSet-Cookie: b=\0002"sv, ""},
       }) {
    SCOPED_TRACE(c.name);
    const Text collected = CollectSetCookies(c.header_lines);
    EXPECT_EQ(collected, c.want);
  }
}

TEST(MergeCookies, ABadCookieDroppedOnCollectionStaysOut) {
  // A bad cookie of a name the cookie text already holds leaves the old one
  // in place; nothing of it comes back through the merge.
  struct Case {
    std::string_view old_cookies, header_lines, want;
  };
  // In the first case only a=2 survives collection, so the merge replaces a=1 and has no new sid
  // to put in place of sid=old.
  for (const Case& c : std::initializer_list<Case>{
           {"sid=old; a=1", "Set-Cookie: sid=x\ry\r\nSet-Cookie: a=2", "a=2; sid=old"},
           {"", "Set-Cookie: bad=x\ry; Path=/\r\nSet-Cookie: sid=42", "sid=42"},
           {"sid=42", "Set-Cookie: bad=\x7F\r\n", "sid=42"},
       }) {
    SCOPED_TRACE(std::string(c.old_cookies) + " + " + std::string(c.header_lines));
    Text cookie_text(c.old_cookies);
    cookie_text = MergeCookies(cookie_text, CollectSetCookies(c.header_lines));
    EXPECT_EQ(cookie_text, c.want);
    for (char ch : cookie_text) {
      // Where char is signed, bytes from 0x80 up are negative and would wrongly fail the
      // comparison with 0x20.
      const auto byte = static_cast<unsigned char>(ch);
      EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << static_cast<int>(byte);
    }
  }
}

TEST(CookieName, TextBeforeTheFirstEqualsTrimmed) {
  EXPECT_EQ(CookieName(" sid =42"), "sid");
  EXPECT_EQ(CookieName("a=b=c"), "a");
  EXPECT_EQ(CookieName("  flag "), "flag");
  // The empty name compares like any other, so the reference merge treats =x and =y as cookies of
  // one name.
  EXPECT_EQ(CookieName("=x"), "");
}

TEST(HasCookieName, ComparesNamesExactly) {
  // The spaces around B are trimmed before the comparison, so the entry is found as "B".
  const TextList list = {"a=1", " B =2"};
  EXPECT_TRUE(HasCookieName(list, "B"));
  EXPECT_FALSE(HasCookieName(list, "b"));
  EXPECT_FALSE(HasCookieName({}, ""));
}

TEST(IndexOfText, OneBasedByteForByte) {
  const TextList list = {"x", "y", "x"};
  // Positions count from 1, the first of several equal entries wins, and -1 means absent.
  EXPECT_EQ(IndexOfText(list, "x"), 1);
  EXPECT_EQ(IndexOfText(list, "y"), 2);
  EXPECT_EQ(IndexOfText(list, "X"), -1);
  EXPECT_EQ(IndexOfText({}, ""), -1);
}

TEST(JoinDistinct, LeavesOutExactRepeatsOnly) {
  EXPECT_EQ(JoinDistinct("x=1; x=1; x=2", "; "), "x=1; x=2");
  // The kept pieces a, b and the empty one give "a,b,,", and cutting the last separator leaves
  // "a,b,".
  EXPECT_EQ(JoinDistinct("a,b,a,,b,", ","), "a,b,");  // the empty piece counts once
  EXPECT_EQ(JoinDistinct("", "; "), "");
}

}  // namespace
}  // namespace ferrowick::http
