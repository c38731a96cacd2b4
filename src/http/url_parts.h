// Splitting an absolute http or https URL into the parts a request needs, and
// the checked form of it that goes to the transport. Any other scheme, and any
// text that is no valid URL, gives no parts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/text.h"

namespace ferrowick::http {

struct UrlParts {
  bool secure = false;      // the scheme is https
  text::Text host;          // as written in the URL, brackets of an IPv6 address kept
  int port = 0;             // the scheme's default when the URL names none
  std::string object_name;  // path and query, as requested; "/" when the path is empty
  // The URL handed to the transport: scheme, host, port and object name, with
  // no user name, password or fragment; characters that are not ASCII are sent
  // as percent-escaped UTF-8.
  std::string wire_url;
};

// The parts of `url`, a Text, or nothing when it is empty, names a scheme
// other than http or https (ftp:, file:, javascript: …), holds spaces or
// control bytes, or is malformed in any other way.
//   SplitUrl("http://h:81/a?b=1")->object_name == "/a?b=1"
//   SplitUrl("https://h")->object_name == "/"
//   SplitUrl("file:///etc/passwd") == std::nullopt
std::optional<UrlParts> SplitUrl(std::string_view url);

// `reference` (an href or src as a page writes it, a Text) resolved against
// the absolute `base` by the URL standard's rules: relative paths ("../a",
// "?q=1"), protocol-relative ("//cdn.h/x") and absolute references alike.
// Spaces, tabs and line feeds at the ends and tabs and line feeds inside are
// dropped, as a browser does; spaces inside and characters that are not ASCII
// become percent-escaped UTF-8. The fragment is kept when `keep_fragment`.
// Nothing when the base is no absolute URL or the reference cannot be
// resolved; a reference of another scheme (mailto:, javascript:) comes back
// as it is written.
//   ResolveUrl("http://h/a/b.html", "../c.html?x=1") == "http://h/c.html?x=1"
//   ResolveUrl("https://h/a/", "//cdn.h/p.png") == "https://cdn.h/p.png"
std::optional<text::Text> ResolveUrl(std::string_view base, std::string_view reference,
                                     bool keep_fragment = true);

}  // namespace ferrowick::http
