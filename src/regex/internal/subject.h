// A Text subject in UTF-8 for PCRE2, with the map from UTF-8 offsets back to
// byte offsets in the Text, so that matches are reported and cut in the
// subject's own bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

namespace ferrowick::regex::internal {

// Where the byte offsets of a Text and of its UTF-8 form part: a sorted list
// of anchors, one where a run of characters that step alike begins. From an
// anchor on, up to the next one, the UTF-8 and the Text advance either byte
// for byte (ASCII, and characters of two UTF-8 bytes) or three UTF-8 bytes
// for two Text bytes (the common Chinese characters). A page of markup with
// Chinese titles holds a few anchors a line, never one a byte.
class OffsetMap {
 public:
  // kClosed, never stored, marks that no anchor may be extended.
  enum class Step : uint8_t { kOneToOne, kThreeToTwo, kClosed };
  struct Anchor {
    uint32_t utf8;
    uint32_t text;
    Step step;
  };

  OffsetMap() = default;
  // Takes the first `count` of `anchors`, sorted by both offsets, the first
  // at 0, 0 unless `count` is 0.
  OffsetMap(std::unique_ptr<Anchor[]> anchors, std::size_t count)
      : anchors_(std::move(anchors)), count_(count) {}

  // Byte offset in the Text of the character that starts at UTF-8 offset
  // `offset` (the Text's length for the UTF-8 length; for an offset inside a
  // character, the start of the character after it). `hint`, when given,
  // carries the place of the last lookup, so lookups near each other or
  // ascending cost next to nothing; any value is a valid hint.
  std::size_t TextOffset(std::size_t offset, std::size_t* hint = nullptr) const;

 private:
  std::unique_ptr<Anchor[]> anchors_;
  std::size_t count_ = 0;
};

// The sets of block copies of block_copy.h a conversion can run with: plain
// words, SSE2 and AVX2. All give the same UTF-8 and the same map.
enum class BlockSet { kWords, kSse2, kAvx2 };

// Whether `set` runs in this build on this processor: kWords always; kSse2
// on x86-64 unless built with FERROWICK_NO_SIMD; kAvx2 as kSse2, and only on
// a processor with AVX2.
bool BlockSetAvailable(BlockSet set);

// The set a conversion runs with unless told otherwise: the fastest
// available.
BlockSet BestBlockSet();

class Utf8Subject {
 public:
  // Converts `text` (GB18030). Bytes that form no character become U+FFFD,
  // so the UTF-8 is always valid.
  explicit Utf8Subject(std::string_view text);
  // The same conversion with the block copies of `set`, so that tests run
  // every set on any processor that has it. A set that is not available runs
  // as the best one.
  Utf8Subject(std::string_view text, BlockSet set);

  std::string_view utf8() const { return std::string_view(utf8_.get(), size_); }
  const OffsetMap& offsets() const { return offsets_; }
  // The map, moved out; the subject keeps its UTF-8 and an empty map.
  OffsetMap TakeOffsets() { return std::move(offsets_); }

 private:
  std::unique_ptr<char[]> utf8_;
  std::size_t size_ = 0;
  OffsetMap offsets_;
};

}  // namespace ferrowick::regex::internal
