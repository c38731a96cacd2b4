// Text, Bytes and Text lists: the values every module passes around, and the
// primitives that split, trim and cut them.
//
// Text is a byte string in GB18030, the superset of code page 936: every GBK
// character keeps its two GBK bytes, and a character GBK cannot hold keeps its
// four-byte GB18030 form. A byte of 0x80 or more starts a double-byte unit (a
// four-byte character steps as two such units), so a search that walks
// character by character never matches ASCII inside a character.
// Positions are 1-based byte positions; a search that finds nothing gives -1.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ferrowick::text {

using Text = std::string;            // GB18030 bytes; the empty Text stands for none
using Bytes = std::string;           // raw bytes that may hold zero bytes
using TextList = std::vector<Text>;  // numbered from 1 by callers: entry n is [n - 1]

// Bytes taken by the character that starts at 0-based `pos`: 2 for a lead byte
// of 0x80 or more that has a byte after it, else 1.
inline std::size_t CharLength(std::string_view text, std::size_t pos) {
  return (static_cast<unsigned char>(text[pos]) >= 0x80 && pos + 1 < text.size()) ? 2 : 1;
}

// Bytes taken by the first `count` characters of `text`, counting a four-byte
// character (a lead byte of 0x80 or more followed by a digit) as one, never
// ending inside one. A character cut short by the end of `text` is counted
// whole, up to the end, when `keep_cut`; otherwise it is left out, as for a
// text that is itself the start of a longer one.
//   CharactersLength("a\xD6\xD0\x81\x30\x81\x30" "b", 3) == 7
//   CharactersLength("a\xD6", 2) == 2;  CharactersLength("a\xD6", 2, false) == 1
std::size_t CharactersLength(std::string_view text, std::size_t count, bool keep_cut = true);

// Pieces of `text` between occurrences of `separator`, matched only where a
// character starts. An empty piece between two separators or before a leading
// separator counts; the piece after the last separator counts only when not
// empty; the empty text gives no pieces, an empty separator the whole text.
//   Split("a;;b;", ";") == {"a", "", "b"}; Split(";a", ";") == {"", "a"}
TextList Split(std::string_view text, std::string_view separator);

// `text` without ASCII spaces and full-width spaces (A1 A1) at both ends; tabs,
// CR and LF stay.
Text Trim(std::string_view text);

// The first / last n bytes; n <= 0 gives the empty Text, n beyond the length
// the whole text.
Text LeftBytes(std::string_view text, int n);
Text RightBytes(std::string_view text, int n);

// ASCII letters compared without case, every other byte exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// 1-based position of the first `marker` at or after 1-based `start` (a start
// of 1 or less searches from the first byte), matched only where a character
// starts; -1 when there is none. ASCII letters are compared without case when
// `ignore_case`. An empty marker is found at position 1 when the range is not
// empty.
int FindForward(std::string_view text, std::string_view marker, int start = 1,
                bool ignore_case = false);

// 1-based position of the last `marker` lying entirely within the first
// start - 1 bytes of `text` (the whole text when start - 1 exceeds it, nothing
// when start <= 1), matched only where a character starts; -1 when none.
int FindBackward(std::string_view text, std::string_view marker, int start,
                 bool ignore_case = false);

// FindForward ignoring ASCII letter case; a shorthand used widely.
inline int FindIgnoreCase(std::string_view text, std::string_view marker, int start = 1) {
  return FindForward(text, marker, start, true);
}

}  // namespace ferrowick::text
