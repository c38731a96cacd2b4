// The fast marker searches against a plain character-by-character walk, over
// many generated texts of ASCII letters, markup bytes and double-byte
// characters (valid and not), so every look-back path is exercised.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/slicing.h"
#include "text/text.h"

namespace ferrowick::text {
namespace {

// Compares bytes at an offset the caller has already found to start a character. Only A to Z are
// folded, but that includes second bytes: 81 41 equals 81 61 when case is ignored.
bool Same(std::string_view text, std::size_t at, std::string_view marker, bool ignore_case) {
  if (at + marker.size() > text.size()) return false;
  for (std::size_t i = 0; i < marker.size(); ++i) {
    unsigned char a = static_cast<unsigned char>(text[at + i]);
    unsigned char b = static_cast<unsigned char>(marker[i]);
    if (ignore_case) {
      if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a | 0x20);
      if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b | 0x20);
    }
    if (a != b) return false;
  }
  return true;
}

// The rule as written: walk from the first byte one character at a time.
int WalkForward(std::string_view text, std::string_view marker, int start, bool ignore_case) {
  // Positions count from 1, and -1, 0 and 1 all mean the first byte; start 5 gives offset 4.
  const std::size_t begin = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
  // Tested before the empty marker, so an empty marker gives -1 in an empty text or past the end,
  // and 1 otherwise.
  if (begin >= text.size()) return -1;
  if (marker.empty()) return 1;
  // The walk begins at 0, not at begin, because only the bytes before it tell whether a byte
  // starts a character. In D6 D0 61 with start 2, offset 1 is never tried and the match is
  // position 3.
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) {
    if (i >= begin && Same(text, i, marker, ignore_case)) return static_cast<int>(i) + 1;
  }
  return -1;
}

int WalkBackward(std::string_view text, std::string_view marker, int start, bool ignore_case) {
  // An exclusive end: a match must lie wholly before position start. For "a.b." and start 4 the
  // limit is 3, so the final dot is out and the result is 2.
  const std::size_t limit =
      start <= 1 ? 0 : std::min(static_cast<std::size_t>(start) - 1, text.size());
  if (limit == 0) return -1;
  if (marker.empty()) return 1;
  int last = -1;
  for (std::size_t i = 0; i < limit; i += CharLength(text, i)) {
    if (Same(text.substr(0, limit), i, marker, ignore_case)) last = static_cast<int>(i) + 1;
  }
  return last;
}

// Always ignores case, as ReplacePairs does by default, and a negative count means no limit. A
// match advances by the whole old text and the new text goes straight to out, so it is never
// searched again.
std::string WalkReplace(std::string_view text, std::string_view old_text, std::string_view new_text,
                        int count) {
  if (text.empty() || old_text.empty() || count == 0) return std::string(text);
  std::string out;
  int made = 0;
  std::size_t i = 0;
  while (i + old_text.size() <= text.size() && (count < 0 || made < count)) {
    if (Same(text, i, old_text, true)) {
      out += new_text;
      i += old_text.size();
      ++made;
    } else {
      const std::size_t length = CharLength(text, i);
      out += text.substr(i, length);
      i += length;
    }
  }
  out += text.substr(i);
  return out;
}

std::string RandomText(std::mt19937& rng, int max_length) {
  // Letters and markup, lead bytes, and second bytes that look like ASCII.
  static const char kBytes[] = {'a',    'A',    'b',    '<',    '>',    '/',    ']',    ' ',
                                '\x81', '\xD6', '\xD0', '\xA1', '\x61', '\x5D', '\x30', '\x80'};
  std::uniform_int_distribution<int> length(0, max_length);
  // The array has no terminating zero, so the last index is its size less one.
  std::uniform_int_distribution<int> pick(0, sizeof(kBytes) - 1);
  std::string out(static_cast<std::size_t>(length(rng)), ' ');
  for (char& c : out) c = kBytes[pick(rng)];
  return out;
}

// One search, its backward twin and a bounded replacement against the
// character walk.
void ExpectAgreesWithTheWalk(const std::string& text, const std::string& marker, int start,
                             bool ignore_case, int count) {
  SCOPED_TRACE(::testing::PrintToString(text) + " / " + ::testing::PrintToString(marker) + " / " +
               std::to_string(start));
  ASSERT_EQ(FindForward(text, marker, start, ignore_case),
            WalkForward(text, marker, start, ignore_case));
  ASSERT_EQ(FindBackward(text, marker, start, ignore_case),
            WalkBackward(text, marker, start, ignore_case));
  ASSERT_EQ(ReplacePairs(text, {{marker, "#"}}, {.count = count}),
            WalkReplace(text, marker, "#", count));
}

TEST(MarkerSearch, AgreesWithACharacterWalk) {
  std::mt19937 rng(20261222);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = RandomText(rng, 40);
    const std::string marker = RandomText(rng, 3);
    const int start = std::uniform_int_distribution<int>(-1, 42)(rng);
    const bool ignore_case = round % 2 == 1;
    ExpectAgreesWithTheWalk(text, marker, start, ignore_case,
                            std::uniform_int_distribution<int>(-1, 3)(rng));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Texts long enough for the 16-byte steps of the search, and markers of up to
// nine bytes cut from the text itself (so that most rounds have matches, some
// of them inside a character, at every place in a step and across steps).
TEST(MarkerSearch, AgreesWithACharacterWalkOverLongTexts) {
  std::mt19937 rng(20270102);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = RandomText(rng, 160);
    std::string marker = RandomText(rng, 9);
    if (round % 4 != 0 && !text.empty()) {
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(rng);
      const std::size_t length = std::uniform_int_distribution<std::size_t>(1, 9)(rng);
      marker = text.substr(at, length);
    }
    const int start = std::uniform_int_distribution<int>(-1, 162)(rng);
    const bool ignore_case = round % 2 == 1;
    ExpectAgreesWithTheWalk(text, marker, start, ignore_case,
                            std::uniform_int_distribution<int>(-1, 3)(rng));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace ferrowick::text
