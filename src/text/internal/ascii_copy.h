// Copies the run of ASCII bytes at the start of a text many bytes a step:
// 16 with SSE2 on x86-64, else 8 in a word.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && !defined(FERROWICK_NO_SIMD)
#include <emmintrin.h>
#define FERROWICK_TEXT_SSE2 1
#endif

namespace ferrowick::text::internal {

// Copies the bytes below 0x80 at the start of `in` (`size` bytes) to `out`
// and returns their count. May write up to 15 bytes more than it counts,
// never more than `size` bytes in all.
inline std::size_t CopyAscii(const unsigned char* in, std::size_t size, char* out) {
  std::size_t k = 0;
#if FERROWICK_TEXT_SSE2
  for (; k + 16 <= size; k += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), block);
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(block));
    if (high != 0) return k + static_cast<std::size_t>(__builtin_ctz(high));
  }
#endif
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  for (; k + 8 <= size; k += 8) {
    uint64_t word;
    std::memcpy(&word, in + k, 8);
    std::memcpy(out + k, &word, 8);
    const uint64_t high = word & kHighBits;
    if (high != 0) {
      const int first = std::endian::native == std::endian::little ? __builtin_ctzll(high)
                                                                   : __builtin_clzll(high);
      return k + static_cast<std::size_t>(first) / 8;
    }
  }
  for (; k < size && in[k] < 0x80; ++k) out[k] = static_cast<char>(in[k]);
  return k;
}

}  // namespace ferrowick::text::internal
