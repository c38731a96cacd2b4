// The UTF-8 form in which the Regex object and the Pattern match a Text
// subject, made on its own: for measuring or checking that conversion apart
// from the matching. Search and FirstGroup convert their subjects themselves.
#pragma once

#include <memory>
#include <string_view>

namespace ferrowick::regex {

namespace internal {
class Utf8Subject;
}

class Utf8Form {
 public:
  // Converts `text` (GB18030) as a search converts its subject: bytes that
  // form no character become U+FFFD, so the UTF-8 is always valid.
  //   Utf8Form("\xD6\xD0").utf8() == "\xE4\xB8\xAD"  (中)
  explicit Utf8Form(std::string_view text);
  ~Utf8Form();
  Utf8Form(const Utf8Form&) = delete;
  Utf8Form& operator=(const Utf8Form&) = delete;

  std::string_view utf8() const;

 private:
  std::unique_ptr<internal::Utf8Subject> subject_;
};

}  // namespace ferrowick::regex
