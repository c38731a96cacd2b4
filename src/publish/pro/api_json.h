// Parsing one JSON text of the blog's REST API with a bound on its nesting.
// The answers the client reads are a few levels deep; a text nested deeper
// than kMaxJsonDepth is refused as not parseable, so that no copy, dump or
// walk of a hostile answer recurses without end.
#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace ferrowick::publish::pro {

inline constexpr int kMaxJsonDepth = 64;

// The value of `text`, or a discarded value (is_discarded()) when it is not
// JSON or its arrays and objects nest more than kMaxJsonDepth levels (the
// top-level one counted as the first).
nlohmann::json ParseApiJson(std::string_view text);

}  // namespace ferrowick::publish::pro
