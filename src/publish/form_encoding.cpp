#include "publish/form_encoding.h"

#include <string>

#include "text/codecs.h"

namespace ferrowick::publish {

text::Text FormEncode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::string utf8 = text::TextToUtf8(value);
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
  return "user=" + FormEncode(account) + "&pw=" + FormEncode(password);
}

}  // namespace ferrowick::publish
