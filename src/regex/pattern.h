// A pattern compiled once and matched from any number of threads at once,
// for a fixed rule that a module runs over many subjects (the meta tag that
// declares a page's character set): the Regex object's dialect and options,
// no matches kept between calls.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace ferrowick::regex {

struct PatternOptions {
  std::optional<bool> case_sensitive = std::nullopt;  // left out: false
  std::optional<bool> multiline = std::nullopt;       // left out: true
  // ASCII text that every match of the pattern contains, such as a literal
  // piece of it ("charset=" of "<meta.+?charset=(\w+)"), in the letter case
  // the pattern's matching goes by. A subject that holds it nowhere is given
  // up on by a byte check before any matching. Left out: every subject is
  // matched.
  std::optional<std::string_view> required_text = std::nullopt;
};

// A group of a match: the subject's own bytes and their 0-based byte offset
// in the subject.
struct Group {
  std::string_view text;
  std::size_t position;
};

class Pattern {
 public:
  // `pattern` (a Text) compiled once, as Regex::Search compiles it with the
  // same options. An invalid pattern matches nothing.
  explicit Pattern(std::string_view pattern, const PatternOptions& options = {});
  ~Pattern();
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  // False when the pattern did not compile.
  bool valid() const;

  // Group 1 of the first match in `subject` (a Text), the same as a Regex
  // object's SubMatchText(1, 1, &position) after a Search of the pattern over
  // `subject` with the same options, or nullopt where that gives no position
  // (no match, group 1 took no part or does not exist, a backtracking limit
  // reached).
  //   Pattern("<b>(\\w*)</b>").FirstGroup("a<b>x</b>")  ->  {"x", 4}
  // Safe to call from several threads at once: the compiled pattern is only
  // read, and each thread matches with match data of its own, made on its
  // first call and kept for the next. Matched by PCRE2's interpreter, without
  // the compiled machine code a Search over a long subject uses: meant for
  // subjects of a few kilobytes at most, such as the head of a page.
  std::optional<Group> FirstGroup(std::string_view subject) const;

 private:
  struct State;
  std::unique_ptr<const State> state_;
};

}  // namespace ferrowick::regex
