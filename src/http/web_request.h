// The Web request: one HTTP or HTTPS exchange from start to finish, through
// which every page download and the blog's write page go. Every failure is a
// numbered status text ("700 …" to "713 …") and an empty result; the request
// never shows a message, never throws and never stops the program.
#pragma once

#include <optional>
#include <stop_token>
#include <string_view>

#include "http/method.h"
#include "text/text.h"

namespace ferrowick::http {

namespace transport {
class Handle;
class TrustStore;
}

// The optional parameters, in their fixed order; a field left empty is a
// parameter the caller left out. Fill with designated initializers:
//   WebRequest(url, {.method = kGet, .cookie_text = &session_cookies});
struct WebRequestOptions {
  std::optional<Method> method{};     // kGet (default) … kConnect; a number outside: GET
  std::optional<text::Text> post_text{};    // body, unless post_bytes is not empty
  text::Text* cookie_text = nullptr;        // in/out: cookies sent, merged cookies back
  std::optional<text::Text> header_text{};  // extra request lines, CR LF separated
  std::optional<bool> no_redirect{};  // true: redirects are not followed
  std::optional<text::Text> user_name{};  // basic authentication for the server
  std::optional<text::Text> password{};
  std::optional<text::Text> proxy{};  // host:port; empty means none
  std::optional<text::Text> proxy_user{};
  std::optional<text::Text> proxy_password{};
  std::optional<int> timeout_seconds{};     // per phase; 0 or less: 30 s
  std::optional<bool> merge_cookies{};      // default true
  std::optional<bool> default_headers{};    // default true
  std::optional<text::Bytes> post_bytes{};  // body as bytes; wins when not empty
  std::optional<bool> normalize_headers{};  // default true
  // The whole exchange, redirects included; left out, 0 or less: 5 minutes.
  // Running out ends it like the per-phase limit: "712 …" before the header
  // block is whole, "713 …" inside the body.
  std::optional<long> transfer_deadline_ms{};
  // A stop request ends the exchange where it stands within about a second,
  // with the status text of the per-phase limit at that point.
  std::stop_token stop{};
  // A transport handle kept by the caller between requests: a connection it
  // holds open to the same scheme, host and port serves this request, and a
  // new https connection resumes its TLS session. What goes on the wire and
  // what comes back are the same as with a fresh one. Never used by two
  // requests at once. Left out: a fresh handle, closed at the end of the call.
  transport::Handle* connection = nullptr;
  // The proxy text may also be an https://, socks5:// or socks5h:// URL;
  // false: an HTTP proxy only, any other scheme is "702 …".
  bool proxy_kinds = false;
  // No proxy given: libcurl's proxy variables of the environment apply
  // (http_proxy, https_proxy, no_proxy); false: no proxy at all.
  bool environment_proxy = false;
  // The trusted authorities of this request's TLS, shared between requests
  // (transport::TrustStore); null: the process's.
  const transport::TrustStore* trust = nullptr;
};

// The result and the out values; an out value is set only on the paths where
// the request writes it.
struct WebResponse {
  text::Text text;                                // body decoded to Text; empty on failure
  std::optional<text::Text> status_text{};        // "200 OK", or a numbered failure text
  std::optional<text::Text> returned_cookies{};   // name=value pairs of this response
  std::optional<text::Text> returned_headers{};   // raw header block of the final response
  std::optional<text::Text> returned_location{};  // value of the Location header
  std::optional<text::Bytes> returned_body{};     // raw body bytes
};

// The per-phase limit of a Web request in milliseconds: timeout × 1000 when it
// is greater than 0, else (left out, 0 or negative) 30000.
//   WebRequestLimitMs(5) == 5000, WebRequestLimitMs(-1) == 30000
long WebRequestLimitMs(std::optional<int> timeout_seconds);

// The request header block of a Web request: the header text and CR LF; the
// default lines the block lacks (each only when its presence key, a substring
// ignoring case, is absent; Content-Type for kPost only); normalised; every
// "Connection: keep-alive" line removed when that is the Connection value;
// then the cookie text as a Cookie line unless the block has one.
//   BuildWebRequestHeaders(kGet, "", "a=1", false, true) == "\r\nCookie: a=1\r\n"
text::Text BuildWebRequestHeaders(Method method, std::string_view header_text,
                                  std::string_view cookie_text, bool default_headers,
                                  bool normalize_headers);

// Runs one request: see the options above for each parameter. Any HTTP status
// is a success; the status text is cut from the status line ("200 OK"). A body
// that breaks off, or grows past 64 MB (transport::kMaxResponseBytes), leaves
// "713 …" as the status text, with headers, cookies and the body read so far
// (up to that limit) still returned.
// Redirects (up to ten) are followed to http and https targets only; one to
// any other scheme is returned as it is. The cookie text, Authorization lines
// and server credentials go to the first origin only. The proxy text names an
// HTTP proxy for both schemes; an https request tunnels through it. TLS peers
// and host names are always verified: an untrusted certificate is "711 …".
WebResponse WebRequest(std::string_view url, const WebRequestOptions& options = {});

}  // namespace ferrowick::http
