/*
 * Measures, splits, trims, cuts and searches GB18030 text by byte position. Split and both
 * searches hand matching to a MarkerFinder built for the single call, while CharactersLength and
 * Trim step through characters themselves. Offsets are 0-based inside and become 1-based only in
 * what the searches return. No state outlives a call.
 */
#include "text/text.h"

#include <algorithm>

#include "text/marker_finder.h"

namespace ferrowick::text {

namespace {

constexpr std::size_t kNone = std::string_view::npos;
constexpr std::string_view kFullWidthSpace = "\xA1\xA1";

// Bytes of the blank (ASCII or full-width space) at `pos`, or 0.
std::size_t BlankLength(std::string_view text, std::size_t pos) {
  if (text[pos] == ' ') return 1;
  // compare clamps at the end of the text, so a lone A1 as last byte is unequal and not a blank.
  if (text.compare(pos, 2, kFullWidthSpace) == 0) return 2;
  return 0;
}

}  // namespace

std::size_t CharactersLength(std::string_view text, std::size_t count, bool keep_cut) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < count && at < text.size(); ++n) {
    std::size_t length = 1;
    if (static_cast<unsigned char>(text[at]) >= 0x80) {
      // A GBK second byte is never a digit, so a digit here marks the four-byte form.
      length = at + 1 < text.size() && text[at + 1] >= '0' && text[at + 1] <= '9' ? 4 : 2;
    }
    if (at + length > text.size()) return keep_cut ? text.size() : at;
    at += length;
  }
  return at;
}

TextList Split(std::string_view text, std::string_view separator) {
  TextList pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  internal::MarkerFinder finder(text, separator, false);
  std::size_t from = 0;
  for (std::size_t pos; (pos = finder.Find(from, text.size())) != kNone;) {
    pieces.emplace_back(text.substr(from, pos - from));
    from = pos + separator.size();
    // Keeps the finder from pairing a high last byte of the separator with the first byte of the
    // next piece.
    finder.SetBoundary(from);
  }
  if (from < text.size()) pieces.emplace_back(text.substr(from));
  return pieces;
}

Text Trim(std::string_view text) {
  // Walk character by character so that A1 A1 is only taken where it is a
  // whole character, never the second byte of one and the lead of the next.
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t blank = BlankLength(text, pos);
    if (blank == 0) break;
    pos += blank;
  }
  const std::size_t begin = pos;
  std::size_t end = begin;
  while (pos < text.size()) {
    const std::size_t blank = BlankLength(text, pos);
    if (blank != 0) {
      pos += blank;
    } else {
      pos += CharLength(text, pos);
      // Moves only past non-blanks, so inner blanks stay and trailing ones drop: B0 A1 A1 A1 ends
      // at 2.
      end = pos;
    }
  }
  return Text(text.substr(begin, end - begin));
}

Text LeftBytes(std::string_view text, int n) {
  if (n <= 0) return Text();
  return Text(text.substr(0, static_cast<std::size_t>(n)));
}

Text RightBytes(std::string_view text, int n) {
  if (n <= 0) return Text();
  // Without the cap the subtraction below would wrap around for a large n.
  const std::size_t count = std::min(static_cast<std::size_t>(n), text.size());
  return Text(text.substr(text.size() - count));
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && internal::BytesEqual(a.data(), b.data(), a.size(), true);
}

int FindForward(std::string_view text, std::string_view marker, int start, bool ignore_case) {
  const std::size_t begin = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
  if (begin >= text.size()) return -1;
  if (marker.empty()) return 1;
  // The boundary stays 0, not begin, so a start inside a character cannot match its second byte:
  // "A" in D6 41 from start 2 gives -1.
  internal::MarkerFinder finder(text, marker, ignore_case);
  const std::size_t pos = finder.Find(begin, text.size());
  return pos == kNone ? -1 : static_cast<int>(pos) + 1;
}

int FindBackward(std::string_view text, std::string_view marker, int start, bool ignore_case) {
  const std::size_t limit =
      start <= 1 ? 0 : std::min(static_cast<std::size_t>(start) - 1, text.size());
  if (limit == 0) return -1;
  if (marker.empty()) return 1;
  // The last match is the last of a forward scan that lets matches overlap.
  internal::MarkerFinder finder(text, marker, ignore_case);
  std::size_t last = kNone;
  // Stepping one byte, not a marker length, finds "aa" in "aaa" at 2 rather than 1.
  for (std::size_t from = 0, pos; (pos = finder.Find(from, limit)) != kNone; from = pos + 1) {
    last = pos;
  }
  return last == kNone ? -1 : static_cast<int>(last) + 1;
}

}  // namespace ferrowick::text
