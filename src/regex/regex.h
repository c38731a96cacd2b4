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
  // when nothing matches. A global search steps past an empty match. A match
  // attempt that exceeds the backtracking limits (a pathological pattern such
  // as "(a+)+$") ends the walk: the matches found before it are kept.
  bool Search(std::string_view pattern, std::string_view subject,
              const SearchOptions& options = {});
  // The pattern of the last Search as compiled ("#引号" already turned into a
  // quote when asked), also when it was invalid; empty before any Search.
  text::Text GetPattern() const;
  // The stored subject with the matches of the last Search replaced: $1 … $99,
  // $&, $`, $' and $$ as the dialect reads them. Empty when the last pattern
  // was invalid or there was no Search.
  text::Text ReplaceMatches(std::string_view replacement) const;
  int MatchCount() const;
  // Text of match n, the subject's own bytes; empty when n is out of range.
  // `position`, when given, receives the match's 0-based byte offset in the
  // subject (-1 when n is out of range).
  text::Text MatchText(int n, int* position = nullptr) const;
  // Text of group k of match n; empty for an out-of-range number (k of 0
  // included) or a group that took no part. `position` as for MatchText,
  // the group's own offset.
  text::Text SubMatchText(int n, int k, int* position = nullptr) const;
  // Number of groups of the pattern once a match exists; 0 before any match.
  int SubMatchCount() const;

 private:
  // Text of span k (0: the whole match) of match n, and its byte offset.
  text::Text SpanText(int n, int k, int* position) const;

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace ferrowick::regex
