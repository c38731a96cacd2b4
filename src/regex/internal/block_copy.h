// Block-wise pieces of the Text to UTF-8 conversion of a regex subject: runs
// of ASCII copied many bytes a step, and groups of eight Chinese characters
// looked up in the two-byte table at once. One set of functions for every
// x86-64 processor (SSE2) and one for processors with AVX2, chosen at run
// time; plain words elsewhere. The plain set is built on x86-64 too, so that
// tests run all three (Utf8Subject's BlockSet).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && !defined(FERROWICK_NO_SIMD)  // the macro tries the portable path here
#include <immintrin.h>
#define FERROWICK_BLOCK_COPY_X86 1
#endif

namespace ferrowick::regex::internal {

// Copies the bytes below 0x80 at the start of `in` (`size` bytes) to `out`
// 8 bytes a step and returns their count. Stops inside a word at its first
// byte of 0x80 or more, so it may write up to 7 bytes more than it counts,
// never more than `size` bytes in all.
inline std::size_t CopyAsciiWords(const unsigned char* in, std::size_t size, char* out) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  std::size_t k = 0;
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

// The portable set: words for ASCII, no groups of Chinese characters.
struct WordBlocks {
  static std::size_t CopyAscii(const unsigned char* in, std::size_t size, char* out) {
    return CopyAsciiWords(in, size, out);
  }
  static std::size_t ThreeByteGroups(const unsigned char*, std::size_t, const uint32_t*, char*) {
    return 0;
  }
};

#if FERROWICK_BLOCK_COPY_X86

// 16 bytes a step, then words. May write up to 15 bytes more than it counts,
// never more than `size` bytes in all.
inline std::size_t CopyAsciiSse2(const unsigned char* in, std::size_t size, char* out) {
  std::size_t k = 0;
  for (; k + 16 <= size; k += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), block);
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(block));
    if (high != 0) return k + static_cast<std::size_t>(__builtin_ctz(high));
  }
  return k + CopyAsciiWords(in + k, size - k, out + k);
}

struct Sse2Blocks {
  static std::size_t CopyAscii(const unsigned char* in, std::size_t size, char* out) {
    return CopyAsciiSse2(in, size, out);
  }
  static std::size_t ThreeByteGroups(const unsigned char*, std::size_t, const uint32_t*, char*) {
    return 0;
  }
};

struct Avx2Blocks {
  // 32 bytes a step, then as CopyAsciiSse2. May write up to 31 bytes more
  // than it counts, never more than `size` bytes in all.
  [[gnu::target("avx2")]] static std::size_t CopyAscii(const unsigned char* in, std::size_t size,
                                                       char* out) {
    std::size_t k = 0;
    for (; k + 32 <= size; k += 32) {
      const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), block);
      const unsigned high = static_cast<unsigned>(_mm256_movemask_epi8(block));
      if (high != 0) return k + static_cast<std::size_t>(__builtin_ctz(high));
    }
    return k + CopyAsciiSse2(in + k, size - k, out + k);
  }

  // Converts the longest run of whole groups of eight two-byte characters of
  // three UTF-8 bytes each at the start of `in` (`size` bytes), every byte of
  // a group 0x80 or more, through `pairs` (the table of
  // text::DoubleBytePairTable), and returns the Text bytes taken (a multiple
  // of 16); `out` receives 3 bytes for every 2 taken, and up to 4 more that
  // the caller overwrites.
  [[gnu::target("avx2")]] static std::size_t ThreeByteGroups(const unsigned char* in,
                                                             std::size_t size,
                                                             const uint32_t* pairs, char* out) {
    // Per 128-bit lane: the three UTF-8 bytes of each of four entries.
    const __m256i squeeze =
        _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6,
                         8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i three = _mm256_set1_epi32(3);
    std::size_t k = 0;
    for (; k + 16 <= size; k += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
      // A byte below 0x80 may be ASCII or a trail: left to the caller.
      if (_mm_movemask_epi8(bytes) != 0xFFFF) break;
      const __m256i index = _mm256_cvtepu16_epi32(bytes);  // lead | trail << 8
      const __m256i entries = _mm256_i32gather_epi32(reinterpret_cast<const int*>(pairs), index, 4);
      const __m256i lengths = _mm256_srli_epi32(entries, 24);
      if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(lengths, three)) != -1) break;
      const __m256i packed = _mm256_shuffle_epi8(entries, squeeze);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm256_extracti128_si256(packed, 1));
      out += 24;
    }
    return k;
  }
};

#endif  // FERROWICK_BLOCK_COPY_X86

}  // namespace ferrowick::regex::internal
