// The article links of a list page, found without a rule: the page's anchors
// are grouped by where they stand in the document (the tags and classes of
// their ancestors) and by the shape of their address (host and path with
// every run of digits the same), and the group with the most links on the
// page's own host whose texts read like titles wins; its links come out in
// page order, each once. Navigation, pagination and footer links lose:
// their texts are short, and groups inside nav, footer or boilerplate-named
// blocks count for little.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;

namespace ferrowick::extract {

// `address` is the list page's address: links resolve against it (or its
// <base href>), and only links on its host count.
std::vector<std::string> FindArticleLinks(_xmlDoc* doc, std::string_view address);

// From the UTF-8 text of a list page.
std::vector<std::string> FindArticleLinks(std::string_view utf8_page, std::string_view address);

}  // namespace ferrowick::extract
