// The 代理 rule's text taken apart: the proxy's address as libcurl takes it
// and, apart from it, the user and password of
// "scheme://user:password@host:port". The password is kept in the Secret
// Service, never in user.ini, so the rule set writes the address with the
// user alone and puts the password back when it reads the set.
#pragma once

#include <optional>
#include <string_view>

#include "text/text.h"

namespace ferrowick::scrape {

struct ProxyParts {
  text::Text address;   // "socks5h://127.0.0.1:1080", without user and password
  text::Text user;      // percent escapes decoded
  text::Text password;  // percent escapes decoded
};

// The proxy schemes the scrape's downloads go through; a rule without "://"
// names an HTTP proxy.
bool IsProxyScheme(std::string_view scheme);

// The parts of a proxy rule; nullopt for an empty rule or one of another scheme.
//   SplitProxy("socks5://u:p%40w@h:1080") == {"socks5://h:1080", "u", "p@w"}
std::optional<ProxyParts> SplitProxy(std::string_view rule);

// The rule without its password ("http://u@h:3128"), and the password as it
// stood in the rule (still escaped); a rule without one comes back as it is.
struct ProxyWithoutPassword {
  text::Text rule;
  text::Text password;
};
ProxyWithoutPassword TakeProxyPassword(std::string_view rule);

// The rule with `password` (escaped as the rule had it) put after its user;
// a rule without a user, or that already has a password, stays as it is.
//   PutProxyPassword("http://u@h:3128", "p") == "http://u:p@h:3128"
text::Text PutProxyPassword(std::string_view rule, std::string_view password);

}  // namespace ferrowick::scrape
