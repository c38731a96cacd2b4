#include "text/marker_finder.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && !defined(FERROWICK_NO_SIMD)
#include <emmintrin.h>
#define FERROWICK_MARKER_SSE2 1
#endif

namespace ferrowick::text::internal {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// First position in [from, end) holding byte `c`, or kNone.
std::size_t FindByte(std::string_view text, unsigned char c, std::size_t from, std::size_t end) {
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
      last_a_(marker.empty() ? 0 : static_cast<unsigned char>(marker.back())),
      last_b_(last_a_),
      known_(boundary),
      next_a_(0),
      next_b_(0),
      cached_from_a_(kNone),
      cached_from_b_(kNone) {
  if (ignore_case_ && IsAsciiLetter(first_a_)) {
    two_cases_ = true;
    first_a_ = AsciiLower(first_a_);
    first_b_ = static_cast<unsigned char>(first_a_ - 0x20);
  }
  if (ignore_case_ && IsAsciiLetter(last_a_)) {
    last_a_ = AsciiLower(last_a_);
    last_b_ = static_cast<unsigned char>(last_a_ - 0x20);
  }
}

std::size_t MarkerFinder::NextCandidate(std::size_t from, std::size_t last_start) {
  const std::size_t end = last_start + 1;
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
  while (run_start >= known_ + 8) {
    uint64_t word;
    std::memcpy(&word, text_.data() + run_start - 8, 8);
    if ((word & kHighBits) != kHighBits) break;
    run_start -= 8;
  }
  while (run_start > known_ && static_cast<unsigned char>(text_[run_start - 1]) >= 0x80) {
    --run_start;
  }
  const bool starts = (pos - run_start) % 2 == 0;
  // pos starts a character, or it is the second byte of one and pos + 1 does.
  known_ = starts ? pos : pos + 1;
  return starts;
}

bool MarkerFinder::Accepts(std::size_t c) {
  if (c < known_) return false;  // the second byte of a character proved earlier
  // Bytes first, then the (rarer) question whether a character starts here.
  const std::size_t m = marker_.size();
  if (!BytesEqual(text_.data() + c + 1, marker_.data() + 1, m - 2, ignore_case_)) return false;
  return StartsCharacter(c);
}

std::size_t MarkerFinder::FindByEnds(std::size_t from, std::size_t last_start) {
  const char* text = text_.data();
  const std::size_t tail = marker_.size() - 1;
  const auto is = [](unsigned char c, unsigned char a, unsigned char b) {
    return c == a || c == b;
  };
#if FERROWICK_MARKER_SSE2
  constexpr std::size_t kStep = 16;
  const auto fill = [](unsigned char c) { return _mm_set1_epi8(static_cast<char>(c)); };
  const __m128i first_a = fill(first_a_), first_b = fill(first_b_);
  const __m128i last_a = fill(last_a_), last_b = fill(last_b_);
  // Both loads end at or before byte last_start + tail, inside the text.
  while (from <= last_start && last_start - from + 1 >= kStep) {
    const __m128i firsts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from));
    const __m128i lasts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from + tail));
    const __m128i first_hits =
        _mm_or_si128(_mm_cmpeq_epi8(firsts, first_a), _mm_cmpeq_epi8(firsts, first_b));
    const __m128i last_hits =
        _mm_or_si128(_mm_cmpeq_epi8(lasts, last_a), _mm_cmpeq_epi8(lasts, last_b));
    auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(first_hits, last_hits)));
    while (hits != 0) {
      const std::size_t c = from + static_cast<std::size_t>(__builtin_ctz(hits));
      hits &= hits - 1;
      if (Accepts(c)) return c;
    }
    from += kStep;
  }
#endif
  for (; from <= last_start; ++from) {
    const auto first = static_cast<unsigned char>(text[from]);
    const auto last = static_cast<unsigned char>(text[from + tail]);
    if (is(first, first_a_, first_b_) && is(last, last_a_, last_b_) && Accepts(from)) return from;
  }
  return kNone;
}

std::size_t MarkerFinder::Find(std::size_t from, std::size_t limit) {
  const std::size_t m = marker_.size();
  if (limit > text_.size()) limit = text_.size();
  if (m == 0 || limit < m) return kNone;
  const std::size_t last_start = limit - m;
#if FERROWICK_MARKER_SSE2
  if (m >= 2) return FindByEnds(from, last_start);
#endif
  while (from <= last_start) {
    const std::size_t c = NextCandidate(from, last_start);
    if (c == kNone) return kNone;
    from = c + 1;
    if (c < known_) continue;  // the second byte of a character proved earlier
    // Bytes first, then the (rarer) question whether a character starts here.
    if (!BytesEqual(text_.data() + c + 1, marker_.data() + 1, m - 1, ignore_case_)) continue;
    if (StartsCharacter(c)) return c;
  }
  return kNone;
}

}  // namespace ferrowick::text::internal
