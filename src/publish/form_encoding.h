// Form encoding of the login body's values, as a browser encodes the fields
// of an application/x-www-form-urlencoded form.
#pragma once

#include <string_view>

#include "text/text.h"

namespace ferrowick::publish {

// `value` (Text) as a form-encoded field value: its UTF-8 bytes, with ASCII
// letters, digits and "*-._" kept, a space as "+", and every other byte as
// "%" and two capital hex digits. The result is ASCII, so the blog, which
// reads its forms as UTF-8, receives the value unchanged.
//   FormEncode("a&b=c+d%e f") == "a%26b%3Dc%2Bd%25e+f"
text::Text FormEncode(std::string_view value);

// The same for a value already in UTF-8 (its bytes encoded as they are).
//   FormEncodeUtf8("\xE4\xB8\xAD/") == "%E4%B8%AD%2F"
text::Text FormEncodeUtf8(std::string_view utf8);

// The login body: "user=", the encoded account, "&pw=", the encoded password.
// The copies of the password made on the way are wiped; the caller wipes the
// body (text::WipeAndClear) once it is sent.
//   LoginBody("admin", "p&w") == "user=admin&pw=p%26w"
text::Text LoginBody(std::string_view account, std::string_view password);

}  // namespace ferrowick::publish
