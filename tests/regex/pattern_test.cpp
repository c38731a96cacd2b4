// The compiled Pattern: its first group against a Regex object's Search of
// the same pattern over the same subject, with and without a required text,
// including the characters outside ASCII that a caseless "s" or "k" matches,
// and threads sharing one Pattern.
#include "regex/pattern.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "regex/regex.h"
#include "text/text.h"

namespace ferrowick::regex {
namespace {

// U+017F (long s) and U+212A (Kelvin sign) in GB18030.
const std::string kLongS = "\x81\x30\x97\x37";
// Each of the two takes four bytes, of which the second and fourth are ASCII digits (0x36 and 0x32
// here). A byte below 0x80 is therefore not always a character of its own.
const std::string kKelvin = "\x81\x36\xBF\x32";

// The group takes word characters and hyphens after at most one other character, such as a quote:
// "<meta charset='big5'>" gives big5. At least one character must stand between "<meta" and
// "charset=".
constexpr std::string_view kCharsetRule = "<meta.+?charset=[^\\w]?([-\\w]+)";

// What a Regex object reports as group 1 of the first match, as a Group.
std::optional<Group> SearchFirstGroup(std::string_view pattern, std::string_view subject,
                                      const PatternOptions& options) {
  Regex regex;
  // The required text is not passed on, so this search is the plain reference that the shortcut in
  // Pattern is measured against.
  if (!regex.Search(pattern, subject,
                    {.case_sensitive = options.case_sensitive, .multiline = options.multiline})) {
    return std::nullopt;
  }
  // Starts negative so that a group that took no part in the match, as in "a(x)?b" over "ab", is
  // told apart from one that matched the empty string at a real position.
  int position = -1;
  regex.SubMatchText(1, 1, &position);
  if (position < 0) return std::nullopt;
  const text::Text group = regex.SubMatchText(1, 1);
  // The view is cut from the subject, not from the local copy, which is gone once the function
  // returns. The position counts bytes from 0.
  return Group{subject.substr(static_cast<std::size_t>(position), group.size()),
               static_cast<std::size_t>(position)};
}

// No expected values are written down: whatever the Regex object reports is right, including no
// result at all.
void ExpectSameAsSearch(std::string_view pattern, std::string_view subject,
                        const PatternOptions& options) {
  const std::optional<Group> want = SearchFirstGroup(pattern, subject, options);
  // The Pattern lives only for this statement. The group can be read afterwards because its text
  // points into the subject, which the last check below confirms.
  const std::optional<Group> got = Pattern(pattern, options).FirstGroup(subject);
  ASSERT_EQ(got.has_value(), want.has_value());
  // Both are empty here, so there is nothing further to compare.
  if (!want) return;
  EXPECT_EQ(got->text, want->text);
  EXPECT_EQ(got->position, want->position);
  EXPECT_EQ(got->text.data(), subject.data() + got->position);
}

TEST(Pattern, FirstGroupAsTheRegexObjectReportsIt) {
  struct Case {
    std::string name, pattern, subject;
    PatternOptions options;
  };
  // In "plain" the group is "x" at position 4. With the double-byte characters it starts at 7, as
  // positions count bytes: four for the two characters and three for the tag. The cases with a
  // required text matter most where the subject holds it only in another form, such as capitals or
  // a long s; a plain byte search would miss it there and lose a match.
  for (const Case& c : std::initializer_list<Case>{
           {"plain", "<b>(\\w*)</b>", "a<b>x</b><b>y</b>", {}},
           {"empty group", "<b>(\\w*)</b>", "<b></b>", {}},
           {"no match", "<b>(\\w+)</b>", "<i>x</i>", {}},
           {"unset group", "a(x)?b", "ab", {}},
           {"no group at all", "ab", "ab", {}},
           {"invalid pattern", "a(", "a(", {}},
           {"case ignored by default", "<B>(\\w+)", "<b>x", {}},
           {"case kept when asked", "<B>(\\w+)", "<b>x", {.case_sensitive = true}},
           {"multiline by default", "^x(\\d)", "a\nx1", {}},
           {"single line when asked", "^x(\\d)", "a\nx1", {.multiline = false}},
           {"double-byte characters before the group",
            "<b>(.+?)</b>",
            "\xD6\xD0\xCE\xC4<b>\xD6\xD0x</b>",
            {}},
           {"\\K in a lookahead", "(?=ab\\K)(a)", "ab", {}},
           {"charset rule",
            std::string(kCharsetRule),
            "<meta charset=utf-8>",
            {.required_text = "charset="}},
           {"required text in capitals",
            std::string(kCharsetRule),
            "<META CHARSET=UTF-8>",
            {.required_text = "charset="}},
           {"required text with a long s",
            std::string(kCharsetRule),
            "<meta char" + kLongS + "et=utf-8>",
            {.required_text = "charset="}},
           {"long s in capitals around it",
            std::string(kCharsetRule),
            "<META CHAR" + kLongS + "ET=UTF-8>",
            {.required_text = "charset="}},
           {"required text missing",
            std::string(kCharsetRule),
            "<meta charset utf-8>",
            {.required_text = "charset="}},
           {"Kelvin sign for k",
            "<(\\w+)> kind=",
            "<x> " + kKelvin + "ind=",
            {.required_text = "kind="}},
           {"Kelvin sign before the anchor",
            "(\\w+)k=",
            "ab" + kKelvin + "=",
            {.required_text = "k="}},
           {"letters only", "(data)", "DATA", {.required_text = "data"}},
           {"letters only with a long s", "(as)", "a" + kLongS, {.required_text = "as"}},
           {"required text kept in case",
            "(ab=)",
            "AB=",
            {.case_sensitive = true, .required_text = "ab="}},
           {"required text in case",
            "(ab=)",
            "ab=",
            {.case_sensitive = true, .required_text = "ab="}},
           {"empty subject", "(x*)", "", {.required_text = ""}},
       }) {
    SCOPED_TRACE(c.name);
    ExpectSameAsSearch(c.pattern, c.subject, c.options);
  }
  // The table shows that an invalid pattern yields no group; valid() is what tells it apart from a
  // pattern that simply did not match.
  EXPECT_FALSE(Pattern("a(").valid());
  EXPECT_TRUE(Pattern("a(b)").valid());
}

TEST(Pattern, RandomSubjectsWithARequiredText) {
  // Subjects glued from the pieces the charset rule and its required text
  // care about: the byte check never drops a subject the pattern matches.
  const std::vector<std::string> pieces = {
      "<meta", "<META ", "charset", "CharSet", "char", kLongS, kKelvin, "set",  "SeT",
      "et",    "=",      "=\"",     "'",       " ",    "\n",   "utf-8", "big5", "\xD6\xD0",
      "\x81",  "\x80",   ">",       "c",       "s",    "S",    "k"};
  // The fixed seed makes a failing subject come up again on the next run.
  std::mt19937 random(1312);
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(1, 30);
  for (int i = 0; i < 2000; ++i) {
    std::string subject;
    // The length is drawn once, in the loop's first part, so a subject has between 1 and 30
    // pieces.
    for (int n = length(random); n > 0; --n) subject += pieces[piece(random)];
    SCOPED_TRACE(subject);
    ExpectSameAsSearch(kCharsetRule, subject, {.required_text = "charset="});
  }
}

TEST(Pattern, ThreadsSharingOnePattern) {
  // Built once before the threads start and const, so they share one compiled pattern and use it
  // through FirstGroup alone.
  const Pattern pattern(kCharsetRule, {.required_text = "charset="});
  const std::vector<std::string> names = {"utf-8", "big5", "shift_jis", "euc-kr"};
  // Sized in advance with one list per thread: no two threads touch the same list, and the outer
  // vector does not move while they run.
  std::vector<std::vector<std::string>> found(names.size());
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < names.size(); ++t) {
    // The index is captured by value, as the loop changes it while the threads are running; the
    // rest outlives them and is captured by reference.
    threads.emplace_back([&, t] {
      const std::string subject = "\xD6\xD0<meta charset='" + names[t] + "'>";
      for (int i = 0; i < 500; ++i) {
        const std::optional<Group> group = pattern.FirstGroup(subject);
        // A miss is recorded as an empty string rather than skipped, so it shows up in the
        // comparison.
        found[t].push_back(group ? std::string(group->text) : "");
      }
    });
  }
  // The lists may be read only after all threads have ended.
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < names.size(); ++t) {
    SCOPED_TRACE(names[t]);
    // Each thread looks for a different name, so a result that leaked from one thread into another
    // would show as a wrong entry among the 500.
    EXPECT_EQ(found[t], std::vector<std::string>(500, names[t]));
  }
}

}  // namespace
}  // namespace ferrowick::regex
