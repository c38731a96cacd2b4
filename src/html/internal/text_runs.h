// The conversions between the program's Text and the tree's UTF-8, run by
// run: ASCII is the same bytes in both, so runs of it are copied as they are
// and only the runs of other characters go through the text module's ICU
// conversions. A page is mostly markup, so this is most of the bytes.
// The results equal text::TextToUtf8 and text::Utf8ToText of the whole.
#pragma once

#include <string>
#include <string_view>

namespace ferrowick::html::internal {

// Text (GB18030) to UTF-8; zero bytes are kept.
std::string TextRunsToUtf8(std::string_view text);

// UTF-8 to Text; zero bytes are kept.
std::string Utf8RunsToText(std::string_view utf8);

}  // namespace ferrowick::html::internal
