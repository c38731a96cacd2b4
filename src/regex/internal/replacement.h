// Replacing the matches of a search in its subject, with the replacement
// syntax of the script dialect: $1 … $99 a group, $& the match, $` the text
// before it, $' the text after it, $$ one "$"; any other "$" stays as it is.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace ferrowick::regex::internal {

// Byte offsets of a match or group in the subject; a group that took no part
// has begin npos.
struct Span {
  std::size_t begin;
  std::size_t end;
};

// `subject` with every match replaced by `replacement` expanded for that
// match. `spans` holds the matches in subject order, each as `groups` + 1
// spans in a row: the whole match, then group 1 … groups. A group number
// above `groups` is literal text: with one group, "$2" stays "$2" and "$12"
// is group 1 followed by "2".
//   ExpandMatches("a1b2", {{1, 2}, {3, 4}}, 0, "<$&>") == "a<1>b<2>"
text::Text ExpandMatches(std::string_view subject, const std::vector<Span>& spans,
                         std::size_t groups, std::string_view replacement);

}  // namespace ferrowick::regex::internal
