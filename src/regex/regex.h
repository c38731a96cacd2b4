// The Regex object: one expression, the matches of its last run and the
// subject of that run, over PCRE2 in UTF mode. Patterns run case-insensitive,
// multiline and global by default; "." never matches a line feed; \w is ASCII.
// Match and group numbers are 1-based; positions are 0-based byte offsets into
// the Text subject.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "text/text.h"

namespace ferrowick::regex {

using text::Text;

struct SearchOptions {
  std::optional<bool> case_sensitive = std::nullopt;  // left out: false
  std::optional<bool> multiline = std::nullopt;       // left out: true
  std::optional<bool> global = std::nullopt;          // left out: true
  std::optional<bool> quote_marker = std::nullopt;  // left out: false; true turns "#引号" into '"'
};

class Regex {
 public:
  Regex();
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  // Compiles `pattern` and collects every match in `subject` (the first only
  // when not global). False for an invalid pattern; true with a count of 0
  // when nothing matches.
  bool Search(std::string_view pattern, std::string_view subject,
              const SearchOptions& options = {});
  Text GetPattern() const;
  // The stored subject with matches replaced ($1, $& … as the dialect reads them).
  Text ReplaceMatches(std::string_view replacement) const;
  int MatchCount() const;
  // Text of match n; empty when n is out of range. `position`, when given,
  // receives the match's 0-based byte offset.
  Text MatchText(int n, int* position = nullptr) const;
  // Text of group k of match n; empty for an out-of-range number or a group
  // that took no part.
  Text SubMatchText(int n, int k, int* position = nullptr) const;
  int SubMatchCount() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace ferrowick::regex
