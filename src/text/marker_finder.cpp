/*
 * Finds a marker in double-byte text, accepting a match only where a character starts, not at the
 * second byte of a pair. Find takes candidates for the marker's first byte from NextCandidate,
 * compares the remaining bytes, and lets StartsCharacter decide last. The cached hits and known_
 * carry over between calls, so searches on one object should move forward with the same limit.
 */
#include "text/marker_finder.h"

#include <cstdint>
#include <cstring>

namespace ferrowick::text::internal {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// First position in [from, end) holding byte `c`, or kNone.
std::size_t FindByte(std::string_view text, unsigned char c, std::size_t from, std::size_t end) {
  // Also keeps the unsigned end - from below from wrapping round.
  if (from >= end) return kNone;
  const void* hit = std::memchr(text.data() + from, c, end - from);
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : kNone;
}

}  // namespace

bool BytesEqual(const char* a, const char* b, std::size_t n, bool ignore_case) {
  if (!ignore_case) return std::memcmp(a, b, n) == 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (AsciiLower(static_cast<unsigned char>(a[i])) !=
        AsciiLower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

MarkerFinder::MarkerFinder(std::string_view text, std::string_view marker, bool ignore_case,
                           std::size_t boundary)
    : text_(text),
      marker_(marker),
      ignore_case_(ignore_case),
      two_cases_(false),
      first_a_(marker.empty() ? 0 : static_cast<unsigned char>(marker[0])),
      first_b_(first_a_),
      known_(boundary),
      next_a_(0),
      next_b_(0),
      cached_from_a_(kNone),
      cached_from_b_(kNone) {
  // A letter is searched in both cases, lower in first_a_ and upper in first_b_: "D" gives 0x64
  // and 0x44. Other bytes need one search.
  if (ignore_case_ && IsAsciiLetter(first_a_)) {
    two_cases_ = true;
    first_a_ = AsciiLower(first_a_);
    first_b_ = static_cast<unsigned char>(first_a_ - 0x20);
  }
}

std::size_t MarkerFinder::NextCandidate(std::size_t from, std::size_t last_start) {
  const std::size_t end = last_start + 1;
  // A hit stays valid until from passes it. kNone is the largest value, so a byte once not found
  // is not searched for again.
  if (cached_from_a_ == kNone || from > next_a_) {
    next_a_ = FindByte(text_, first_a_, from, end);
    cached_from_a_ = from;
  }
  if (!two_cases_) return next_a_;
  if (cached_from_b_ == kNone || from > next_b_) {
    next_b_ = FindByte(text_, first_b_, from, end);
    cached_from_b_ = from;
  }
  return next_a_ < next_b_ ? next_a_ : next_b_;
}

bool MarkerFinder::StartsCharacter(std::size_t pos) {
  std::size_t run_start = pos;
  // Eight bytes a step through long runs of double-byte characters.
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  // The bound keeps the eight-byte read from reaching before known_.
  while (run_start >= known_ + 8) {
    uint64_t word;
    std::memcpy(&word, text_.data() + run_start - 8, 8);
    if ((word & kHighBits) != kHighBits) break;
    run_start -= 8;
  }
  while (run_start > known_ && static_cast<unsigned char>(text_[run_start - 1]) >= 0x80) {
    --run_start;
  }
  // A byte below 0x80 ends a character, so a run of high bytes after it, or after known_, divides
  // into pairs. In D6 D0, position 1 has one high byte before it: odd, so it is a second byte and
  // known_ becomes 2.
  const bool starts = (pos - run_start) % 2 == 0;
  // pos starts a character, or it is the second byte of one and pos + 1 does.
  known_ = starts ? pos : pos + 1;
  return starts;
}

std::size_t MarkerFinder::Find(std::size_t from, std::size_t limit) {
  const std::size_t m = marker_.size();
  if (limit > text_.size()) limit = text_.size();
  // A limit shorter than the marker must leave here, or limit - m would wrap.
  if (m == 0 || limit < m) return kNone;
  const std::size_t last_start = limit - m;
  while (from <= last_start) {
    const std::size_t c = NextCandidate(from, last_start);
    if (c == kNone) return kNone;
    // Advances one byte, not the marker's length, so overlapping candidates are still tried.
    from = c + 1;
    if (c < known_) continue;  // the second byte of a character proved earlier
    // Bytes first, then the (rarer) question whether a character starts here.
    if (!BytesEqual(text_.data() + c + 1, marker_.data() + 1, m - 1, ignore_case_)) continue;
    if (StartsCharacter(c)) return c;
  }
  return kNone;
}

}  // namespace ferrowick::text::internal
