// A Text subject in UTF-8 for PCRE2, with the map from UTF-8 offsets back to
// byte offsets in the Text, so that matches are reported and cut in the
// subject's own bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ferrowick::regex {

class Utf8Subject {
 public:
  // Converts `text` (GB18030). Bytes that form no character become U+FFFD,
  // so the UTF-8 is always valid.
  explicit Utf8Subject(std::string_view text);

  const std::string& utf8() const { return utf8_; }

  // Byte offset in the Text of the character that starts at UTF-8 offset
  // `offset` (the Text's length for the UTF-8 length).
  std::size_t TextOffset(std::size_t offset) const;

 private:
  // From `utf8` on, UTF-8 and Text offsets advance together, up to the next
  // anchor: one anchor starts each ASCII run and each other character.
  struct Anchor {
    uint32_t utf8;
    uint32_t text;
  };

  void AddAnchor(std::size_t text_offset);
  void AppendSlow(std::string_view text, std::size_t begin, std::size_t end);

  std::string utf8_;
  std::vector<Anchor> anchors_;
};

}  // namespace ferrowick::regex
