// The members the client reads from the "data" of a done answer (JSON text,
// as ApiAnswer::data holds it): the category ids of sort_list, the id of a
// new article, the address of an uploaded image. Each parses with the depth
// bound of ParseApiJson and gives nothing for a text of another shape.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace ferrowick::publish::pro {

// The "sid" of each object in "sorts" (Text), in order; numbers as decimal.
//   CategoryIds(R"({"sorts":[{"sid":1},{"sid":"2"}]})") == {"1", "2"}
std::vector<text::Text> CategoryIds(std::string_view data);

// The "article_id" of an article_post answer, decimal; empty when none.
std::string ArticleId(std::string_view data);

// The "url" of an upload answer when it is an http(s) address that can go
// into a src attribute as it is (no quote, angle bracket or white space).
std::optional<std::string> UploadedAddress(std::string_view data);

}  // namespace ferrowick::publish::pro
