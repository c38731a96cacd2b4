// ASCII patterns over a Text subject's own bytes: which patterns may run so,
// and, for those, the same matches, positions, groups and replacements as the
// search over the subject's UTF-8 form, over subjects whose GB18030 trail
// bytes look like the pattern's ASCII (two- and four-byte characters, broken
// sequences, random bytes).
#include "regex/internal/ascii_pattern.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "regex/regex.h"
#include "text/codecs.h"

namespace ferrowick::regex {
namespace {

using internal::MatchesAsciiOnly;
using text::Text;

TEST(AsciiPattern, WhichPatternsMayRunOverTheBytes) {
  struct Case {
    const char* pattern;
    bool caseless;
    bool allowed;
  };
  const Case cases[] = {
      {"<a href=\"(/a/\\d+\\.html)\"", true, true},
      {"<a href=\"(/a/\\d+\\.html)\"", false, true},
      {"(?:ab|cd)+[0-9_]{2,}\\w*\\s?\\/", true, true},
      {"(ab)c\\1", false, true},
      {"(ab)c\\1", true, false},  // ignoring case, a group's k would match U+212A
      {"(ab)c\\12", false, false},
      {"link", true, false},  // k ignoring case
      {"link", false, true},
      {"[a-z]+", true, false},  // the range holds k and s
      {"[a-j]+", true, true},
      {"[l-r]+", true, true},
      {"[S]", false, true},
      {"[S]", true, false},
      {"\\s+x", true, true},  // \s is white space, not the letter
      {"a.b", false, false},
      {"^ab", false, false},
      {"ab$", false, false},
      {"[^\"]+", false, false},
      {"\\D", false, false},
      {"\\W", false, false},
      {"\\bab", false, false},
      {"(?=a)b", false, false},
      {"(?<=a)b", false, false},
      {"(?i)ab", false, false},
      {"(*UTF)ab", false, false},
      {"\\x41", false, false},
      {"\\u0041", false, false},
      {"[[:alpha:]]", false, false},
      {"[ab", false, false},
      {"ab\\", false, false},
      {"\xD6\xD0", false, false},  // a GB18030 character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern + std::string(c.caseless ? " caseless" : ""));
    EXPECT_EQ(MatchesAsciiOnly(c.pattern, c.caseless), c.allowed);
  }
}

// Pieces a subject is made of: ASCII markup and digits, GB18030 characters
// whose trail bytes are ASCII letters, digits or punctuation, four-byte
// characters, lone and broken lead bytes, and bytes that form nothing.
const std::vector<std::string>& Pieces() {
  static const std::vector<std::string> pieces = {
      "<a href=\"/a/",
      "12",
      ".html\"",
      "abc",
      "AbC",
      "_x9",
      " ",
      "\n",
      "/",
      "\"",
      ">",
      "<",
      "link",
      "KS",
      "\xD6\xD0",          // a common character
      "\x81\x61",          // trail byte 'a'
      "\x81\x5C",          // trail byte backslash
      "\x8B\x3C",          // '<' as an illegal trail
      "\xA1\x7E",          // trail byte '~'
      "\x81\x30\x81\x30",  // four bytes, digits between
      "\x81\x39\xFE\x39",
      "\x81\x30",  // a four-byte character cut short
      "\x81\x30\x41",
      "\x81",  // a lone lead byte
      "\xFF",
      "\x80",
      "\xE2\x84\xAA",  // UTF-8 bytes of KELVIN SIGN, as GB18030 bytes
  };
  return pieces;
}

Text RandomSubject(std::mt19937& random, std::size_t size) {
  std::uniform_int_distribution<std::size_t> pick(0, Pieces().size() - 1);
  Text subject;
  while (subject.size() < size) subject += Pieces()[pick(random)];
  return subject;
}

// Everything a caller can read of a search, in one text.
std::string Outcome(Regex& regex, bool found) {
  std::string out = found ? "found " : "invalid ";
  out += std::to_string(regex.MatchCount()) + " " + std::to_string(regex.SubMatchCount()) + "\n";
  for (int n = 1; n <= regex.MatchCount(); ++n) {
    int position = 0;
    out += regex.MatchText(n, &position) + "@" + std::to_string(position);
    for (int k = 1; k <= regex.SubMatchCount(); ++k) {
      out += " " + regex.SubMatchText(n, k, &position) + "@" + std::to_string(position);
    }
    out += "\n";
  }
  return out + regex.ReplaceMatches("[$1]");
}

TEST(AsciiPattern, TheBytesGiveWhatTheUtf8FormGives) {
  const char* patterns[] = {
      "<a href=\"(/a/\\d+\\.html)\"",
      "(a)(b)?c",
      "\\d+",
      "\\w+",
      "[a\\\\<~]+",
      "(\\d)(\\d)?",
      "x*",
      "(?:ab|AbC|_x)+",
      "\\s*<",
      "(ab)c\\1",
  };
  std::mt19937 random(35);
  for (int round = 0; round < 60; ++round) {
    // Above the size from which the bytes may be searched directly.
    const Text subject = RandomSubject(random, 2048 + 97 * round);
    for (const char* pattern : patterns) {
      for (bool case_sensitive : {false, true}) {
        for (bool global : {true, false}) {
          SCOPED_TRACE(std::string(pattern) + " round " + std::to_string(round));
          const SearchOptions options{.case_sensitive = case_sensitive, .global = global};
          Regex bytes;
          Regex utf8;
          const bool bytes_found = bytes.Search(pattern, subject, options);
          // An empty lookahead changes no match but keeps the search on the
          // subject's UTF-8 form.
          const bool utf8_found = utf8.Search("(?=)" + std::string(pattern), subject, options);
          ASSERT_EQ(Outcome(bytes, bytes_found), Outcome(utf8, utf8_found));
        }
      }
    }
  }
}

}  // namespace
}  // namespace ferrowick::regex
