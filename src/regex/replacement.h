// Replacing the matches of a search in its subject, with the replacement
// syntax of the script dialect: $1 … $99 a group, $& the match, $` the text
// before it, $' the text after it, $$ one "$"; any other "$" stays as it is.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace ferrowick::regex {

// Byte offsets of one match and its groups in the subject: spans[0] is the
// whole match, spans[k] group k; a group that took no part has begin npos.
struct Span {
  std::size_t begin;
  std::size_t end;
};
using MatchSpans = std::vector<Span>;

// `subject` with every match of `matches` (in subject order, each with
// `groups` + 1 spans) replaced by `replacement` expanded for that match.
// A group number above `groups` is literal text: with one group, "$2" stays
// "$2" and "$12" is group 1 followed by "2".
//   ExpandMatches("a1b2", {{{1,2}}, {{3,4}}}, 0, "<$&>") == "a<1>b<2>"
text::Text ExpandMatches(std::string_view subject, const std::vector<MatchSpans>& matches,
                         std::size_t groups, std::string_view replacement);

}  // namespace ferrowick::regex
