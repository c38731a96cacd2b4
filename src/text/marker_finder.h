// Finding a marker in a Text only where a character starts, at memory speed.
// Candidates are the positions holding the marker's first byte whose byte
// marker-length - 1 further on holds its last byte, tested 32 positions a step
// with AVX2 where the processor has it, else (and for the rest of a scan
// shorter than 32) 16 a step with SSE2 on x86-64: markup markers begin with
// '<' or '/', which a page holds every few dozen bytes, while the pair of both
// bytes is rare. A one-byte marker, or a build without SSE2, takes the first
// byte's candidates from memchr. Each candidate whose bytes all match is
// accepted only when it starts a character, which is decided by looking back
// from it: the byte after any byte below 0x80 starts a character (that byte
// ends either an ASCII character or a double-byte one), and from there the
// bytes of 0x80 or more pair up as lead and second byte.
#pragma once

#include <cstddef>
#include <string_view>

namespace ferrowick::text::internal {

inline bool IsAsciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
inline unsigned char AsciiLower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c | 0x20) : c;
}

// Byte for byte, ASCII letters compared without case when `ignore_case`.
bool BytesEqual(const char* a, const char* b, std::size_t n, bool ignore_case);

// A forward scan of one text for one marker. Calls to Find must ask for
// non-decreasing `from` positions. A candidate is compared byte for byte
// first; only a full match asks whether a character starts there. The finder
// remembers the last character start it proved and never looks back past it,
// so the look-backs of a whole scan cost linear time together.
class MarkerFinder {
 public:
  // `boundary` is a 0-based position known to start a character (0 for the
  // start of the text; a replacement pass may declare others).
  MarkerFinder(std::string_view text, std::string_view marker, bool ignore_case,
               std::size_t boundary = 0);

  // 0-based position of the first match at or after `from` that starts a
  // character and ends at or before `limit`; npos when there is none. The
  // marker must not be empty.
  std::size_t Find(std::size_t from, std::size_t limit);

  // Declares `pos` (at or after every position asked so far) a character
  // start, as a replacement pass does for the byte after a replaced marker.
  void SetBoundary(std::size_t pos) { known_ = pos; }

 private:
  std::size_t NextCandidate(std::size_t from, std::size_t last_start);
  bool StartsCharacter(std::size_t pos);
  // The first match in [from, last_start] by the first and last bytes, many
  // positions a step; for markers of two bytes or more.
  std::size_t FindByEnds(std::size_t from, std::size_t last_start);
  // Whether the candidate `c` (its first and last bytes already matched) is a
  // match: the bytes between, then whether a character starts there.
  bool Accepts(std::size_t c);

  std::string_view text_;
  std::string_view marker_;
  bool ignore_case_;
  bool two_cases_;         // the first byte is a letter searched in both cases
  unsigned char first_a_;  // the first byte (lower case when two_cases_)
  unsigned char first_b_;  // its upper-case form when two_cases_
  unsigned char last_a_;   // the last byte, and its other case, as the first
  unsigned char last_b_;
  std::size_t known_;      // a proven character start at or before every asked position
  std::size_t next_a_;     // cached memchr results, valid while >= from
  std::size_t next_b_;
  std::size_t cached_from_a_;
  std::size_t cached_from_b_;
};

}  // namespace ferrowick::text::internal
