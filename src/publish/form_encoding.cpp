#include "publish/form_encoding.h"

#include <string>

#include "text/codecs.h"
#include "text/wipe.h"

namespace ferrowick::publish {

text::Text FormEncode(std::string_view value) {
  // The value may be the password: its UTF-8 form is wiped on the way out.
  std::string utf8 = text::TextToUtf8(value);
  const text::ScopedWipe wipe{&utf8};
  return FormEncodeUtf8(utf8);
}

text::Text FormEncodeUtf8(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  text::Text out;
  out.reserve(utf8.size() * 3);
  for (char c : utf8) {
    unsigned char u = static_cast<unsigned char>(c);
    bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                c == '*' || c == '-' || c == '.' || c == '_';
    if (keep) {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 0x0F];
    }
  }
  return out;
}

text::Text LoginBody(std::string_view account, std::string_view password) {
  // Built in one buffer reserved to its final size, so no copy of the
  // encoded password is left behind by a reallocation.
  text::Text encoded_password = FormEncode(password);
  const text::ScopedWipe wipe{&encoded_password};
  const text::Text encoded_account = FormEncode(account);
  text::Text body;
  body.reserve(encoded_account.size() + encoded_password.size() + 9);
  body += "user=";
  body += encoded_account;
  body += "&pw=";
  body += encoded_password;
  return body;
}

}  // namespace ferrowick::publish
