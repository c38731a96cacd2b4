// A Text subject in UTF-8 for PCRE2, with the map from UTF-8 offsets back to
// byte offsets in the Text, so that matches are reported and cut in the
// subject's own bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace ferrowick::regex {

class Utf8Subject {
 public:
  // Converts `text` (GB18030). Bytes that form no character become U+FFFD,
  // so the UTF-8 is always valid.
  explicit Utf8Subject(std::string_view text);

  std::string_view utf8() const { return std::string_view(utf8_.get(), size_); }

  // Byte offset in the Text of the character that starts at UTF-8 offset
  // `offset` (the Text's length for the UTF-8 length). `hint` carries the
  // place of the last lookup, so ascending lookups cost next to nothing.
  std::size_t TextOffset(std::size_t offset, std::size_t* hint) const;

 private:
  // From an anchor on, up to the next one, the UTF-8 and the Text advance
  // either byte for byte (ASCII, and characters of two UTF-8 bytes) or three
  // UTF-8 bytes for two Text bytes (the common Chinese characters).
  enum class Step : uint8_t { kOneToOne, kThreeToTwo };
  struct Anchor {
    uint32_t utf8;
    uint32_t text;
    Step step;
  };

  // Starts a new anchor unless the open run steps the same way.
  void AddAnchor(std::size_t text_offset, Step step) {
    if (open_run_ && run_step_ == step) return;
    anchors_.push_back({static_cast<uint32_t>(size_), static_cast<uint32_t>(text_offset), step});
    open_run_ = true;
    run_step_ = step;
  }
  void AppendSlow(std::string_view text, std::size_t begin, std::size_t end);
  void Put(char c) { utf8_[size_++] = c; }

  std::unique_ptr<char[]> utf8_;
  std::size_t size_ = 0;
  std::vector<Anchor> anchors_;
  bool open_run_ = false;  // the last anchor may go on covering what follows
  Step run_step_ = Step::kOneToOne;
};

}  // namespace ferrowick::regex
