// A guard before the parse: libxml2 2.9's parser compares each attribute of a
// start tag with every one before it, so a tag with a million attributes
// would take hours. MostAttributes counts, as the parser would split them,
// the attributes of the start tag that has the most (quoted values skipped,
// the text of <script>, <style>, <textarea>, <title> and comments not read as
// tags), in one pass.
#pragma once

#include <cstddef>
#include <string_view>

namespace ferrowick::html::internal {

std::size_t MostAttributes(std::string_view utf8);

}  // namespace ferrowick::html::internal
