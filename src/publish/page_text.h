// Plain text cut out of the blog's pages for the log: white space trimmed,
// markup removed.
#pragma once

#include <string_view>

#include "text/text.h"

namespace ferrowick::publish {

// `text` without white space at both ends: ASCII spaces, tabs, CR and LF,
// and full-width spaces where they start a character.
//   TrimWhiteSpace(" \t登录\r\n") == "登录"
text::Text TrimWhiteSpace(std::string_view text);

// `text` with every tag ("<" up to the next ">") taken out; a line break tag
// ("<br>", "<br />", any case) leaves one space so the lines around it stay
// apart. A "<" without a ">" after it stays, with what follows.
//   WithoutTags("a<b>b</b><br />c") == "ab c"
text::Text WithoutTags(std::string_view text);

// `text` on one line: each run of CR, LF and tabs becomes one space, so a
// message quoting a multi-line text cannot split a log line or a cell.
//   OneLine("a\r\n\tb\nc") == "a b c"
text::Text OneLine(std::string_view text);

}  // namespace ferrowick::publish
