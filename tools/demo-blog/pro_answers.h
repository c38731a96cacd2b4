// The JSON answers of the demo blog's emlog pro API, written as the blog's
// PHP writes them: a success around its data, a refusal with its message.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

#include "demo-blog/form_data.h"
#include "demo-blog/pro_text.h"

namespace ferrowick::demo_blog {

// A JSON string literal as the blog writes it.
inline std::string Json(std::string_view text) { return PhpJsonString(text); }

inline std::string Refusal(std::string_view message) {
  return "{\"code\":1,\"msg\":" + Json(message) + ",\"data\":\"\"}";
}
inline std::string Success(std::string_view data_json) {
  return "{\"code\":0,\"msg\":\"ok\",\"data\":" + std::string(data_json) + "}";
}

// The value of the first field named `name`; empty when there is none.
inline std::string Value(const Fields& fields, std::string_view name) {
  return FindField(fields, name).value_or("");
}

// ASCII letters in lowercase, as the blog compares extensions and keywords.
inline std::string AsciiLower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace ferrowick::demo_blog
