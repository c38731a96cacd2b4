// The second HTTP client: the request the blog's login and posts go through,
// with its own default headers, a Text body sent as UTF-8, optional redirects
// and status, headers and cookies as outputs. An unreachable server gives an
// empty body, empty headers and status code 0.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "text/text.h"

namespace ferrowick::http {

using text::Bytes;
using text::Text;

// A reusable request object a caller may hand to several calls instead of a
// fresh one per call.
class RequestObject;

// The optional parameters, in their fixed order; a field left empty is a
// parameter the caller left out.
struct ComRequestOptions {
  std::optional<int> method;              // 0 GET (default) … 7; others 0
  std::optional<Text> post_text;          // sent as UTF-8 unless post_bytes is not empty
  Text* cookie_text = nullptr;            // in/out; null: no cookie handling at all
  std::optional<Text> header_text;        // one line, or lines joined by CR LF
  std::optional<bool> no_redirect;        // true: a redirect is returned as it is
  std::optional<Bytes> post_bytes;
  std::optional<Text> proxy;
  std::optional<int> timeout_seconds;     // default 15; -1 leaves the limits alone
  std::optional<Text> proxy_user;
  std::optional<Text> proxy_password;
  std::optional<int> credential_flags;    // default 1: the credentials are the proxy's
  RequestObject* request_object = nullptr;
  std::optional<bool> merge_cookies;      // default true
  std::optional<bool> default_headers;    // default true
  std::optional<bool> normalize_headers;  // default true
};

struct ComResponse {
  Bytes body;                              // exactly as received
  std::optional<Text> returned_cookies;
  std::optional<Text> returned_headers;
  std::optional<int> status_code;          // 0 when no answer arrived
};

ComResponse ComRequest(std::string_view url, const ComRequestOptions& options = {});

}  // namespace ferrowick::http
