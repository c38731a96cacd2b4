#include "text/marker_finder.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && !defined(FERROWICK_NO_SIMD)
#include <immintrin.h>
#define FERROWICK_MARKER_SSE2 1
#endif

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

// A marker's first and last bytes as the search compares them: a byte b
// matches `first` when (b | first_fold) == first; the fold is 0x20 for a
// letter compared without case (`first` is then its lower case, and only its
// two cases match), else 0.
struct EndBytes {
  unsigned char first, first_fold, last, last_fold;
};

#if FERROWICK_MARKER_SSE2

// The positions p … p + 15 whose byte matches the first byte and whose byte
// `tail` further matches the last, as bits.
inline unsigned EndHits16(const char* p, std::size_t tail, const EndBytes& ends) {
  const auto fill = [](unsigned char c) { return _mm_set1_epi8(static_cast<char>(c)); };
  const __m128i firsts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i lasts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + tail));
  const __m128i first_hits =
      _mm_cmpeq_epi8(_mm_or_si128(firsts, fill(ends.first_fold)), fill(ends.first));
  const __m128i last_hits =
      _mm_cmpeq_epi8(_mm_or_si128(lasts, fill(ends.last_fold)), fill(ends.last));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(first_hits, last_hits)));
}

// From `from`, 32 positions a step while a whole step lies at or before
// `last_start`: the start of the first step with a hit, its hits in `hits`;
// or, with `hits` 0, where the whole steps end.
[[gnu::target("avx2")]] std::size_t NextHits32(const char* text, std::size_t from,
                                               std::size_t last_start, std::size_t tail,
                                               const EndBytes& ends, std::uint32_t& hits) {
  const __m256i first = _mm256_set1_epi8(static_cast<char>(ends.first));
  const __m256i first_fold = _mm256_set1_epi8(static_cast<char>(ends.first_fold));
  const __m256i last = _mm256_set1_epi8(static_cast<char>(ends.last));
  const __m256i last_fold = _mm256_set1_epi8(static_cast<char>(ends.last_fold));
  for (; from <= last_start && last_start - from + 1 >= 32; from += 32) {
    const __m256i firsts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + from));
    const __m256i lasts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + from + tail));
    const __m256i both =
        _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(firsts, first_fold), first),
                         _mm256_cmpeq_epi8(_mm256_or_si256(lasts, last_fold), last));
    hits = static_cast<std::uint32_t>(_mm256_movemask_epi8(both));
    if (hits != 0) return from;
  }
  hits = 0;
  return from;
}

bool HasAvx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

#endif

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
  const EndBytes ends{.first = first_a_,
                      .first_fold = static_cast<unsigned char>(two_cases_ ? 0x20 : 0),
                      .last = last_a_,
                      .last_fold = static_cast<unsigned char>(last_a_ != last_b_ ? 0x20 : 0)};
  // Every load ends at or before byte last_start + tail, inside the text.
#if FERROWICK_MARKER_SSE2
  if (HasAvx2()) {
    for (;;) {
      std::uint32_t hits = 0;
      const std::size_t step = NextHits32(text, from, last_start, tail, ends, hits);
      from = step;
      if (hits == 0) break;
      for (; hits != 0; hits &= hits - 1) {
        if (Accepts(step + static_cast<std::size_t>(__builtin_ctz(hits)))) {
          return step + static_cast<std::size_t>(__builtin_ctz(hits));
        }
      }
      from = step + 32;
    }
  }
  // Without AVX2 the whole scan, else what is left of it, 16 positions a step.
  for (; from <= last_start && last_start - from + 1 >= 16; from += 16) {
    for (unsigned hits = EndHits16(text + from, tail, ends); hits != 0; hits &= hits - 1) {
      const std::size_t c = from + static_cast<std::size_t>(__builtin_ctz(hits));
      if (Accepts(c)) return c;
    }
  }
#endif
  for (; from <= last_start; ++from) {
    const auto first = static_cast<unsigned char>(text[from]) | ends.first_fold;
    const auto last = static_cast<unsigned char>(text[from + tail]) | ends.last_fold;
    if (first == ends.first && last == ends.last && Accepts(from)) return from;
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
