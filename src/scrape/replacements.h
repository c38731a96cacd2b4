// The 内容替换 table of a run: find → replace pairs applied in order to each
// article's title and content once it is cut and its two address rewrites
// are done. The rule keeps the table as one text, one pair a line: the find
// text, a tab, the replacement; a find text starting "re:" is a regular
// expression of the program's dialect (regex/regex.h: without letter case,
// multiline), and its replacement may name groups ($1 … $99, $&). A plain
// find text is matched exactly, letter case included. A line without a tab
// removes what it finds; empty lines are left out.
#pragma once

#include <string_view>
#include <vector>

#include "text/text.h"

namespace ferrowick::scrape {

// The prefix that makes a find text a regular expression.
inline constexpr std::string_view kRegexPrefix = "re:";

struct Replacement {
  bool regex = false;  // the find text is a regular expression (written with kRegexPrefix)
  text::Text find;     // without the prefix
  text::Text replace;

  bool operator==(const Replacement&) const = default;
};

// The pairs of a table text (GB18030), in order; CR before a line feed is
// dropped.
//   ParseReplacements("站名\t本站\nre:第(\\d+)篇\t第$1期\n广告")
//       == {{false, "站名", "本站"}, {true, "第(\\d+)篇", "第$1期"}, {false, "广告", ""}}
std::vector<Replacement> ParseReplacements(std::string_view table);

// The table text of `pairs`: the form ParseReplacements reads, one line a
// pair joined by line feeds. A pair with an empty find text is left out; a
// tab or line break inside a text becomes a space.
text::Text FormatReplacements(const std::vector<Replacement>& pairs);

// `text` with every pair applied in order, each to the result of the one
// before. A regular expression the dialect refuses changes nothing.
text::Text ApplyReplacements(std::string_view text, const std::vector<Replacement>& pairs);

}  // namespace ferrowick::scrape
