// The second HTTP client: the request the blog's login and posts go through,
// with its own default headers, a Text body sent as UTF-8, optional redirects
// and status, headers and cookies as outputs. An unreachable server gives an
// empty body, empty headers and status code 0.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "http/method.h"
#include "http/transport.h"
#include "text/text.h"

namespace ferrowick::http {

// A reusable request object a caller may hand to several calls instead of a
// fresh one per call; it keeps its connections open between them. Calls that
// share one must run one after another, never at the same time.
class RequestObject {
 public:
  RequestObject();
  ~RequestObject();
  RequestObject(const RequestObject&) = delete;
  RequestObject& operator=(const RequestObject&) = delete;
  transport::Handle& handle() { return *handle_; }

 private:
  std::unique_ptr<transport::Handle> handle_;
};

// The optional parameters, in their fixed order; a field left empty is a
// parameter the caller left out.
struct ComRequestOptions {
  std::optional<Method> method{};     // kGet (default) … kConnect; a number outside: kGet
  std::optional<text::Text> post_text{};    // sent as UTF-8 unless post_bytes is not empty
  text::Text* cookie_text = nullptr;        // in/out; null: no cookie handling at all
  std::optional<text::Text> header_text{};  // one line, or lines joined by CR LF
  std::optional<bool> no_redirect{};  // true: a redirect is returned as it is
  std::optional<text::Bytes> post_bytes{};
  std::optional<text::Text> proxy{};
  std::optional<int> timeout_seconds{};  // default 15; -1 leaves the limits alone
  std::optional<text::Text> proxy_user{};
  std::optional<text::Text> proxy_password{};
  std::optional<int> credential_flags{};  // default 1: the credentials are the proxy's
  RequestObject* request_object = nullptr;
  std::optional<bool> merge_cookies{};      // default true
  std::optional<bool> default_headers{};    // default true
  std::optional<bool> normalize_headers{};  // default true
};

struct ComResponse {
  text::Bytes body;  // exactly as received
  std::optional<text::Text> returned_cookies{};
  std::optional<text::Text> returned_headers{};
  std::optional<int> status_code{};  // 0 when no answer arrived
  // When no answer arrived: why, as the Web request's numbered failure text
  // ("701 …" for a URL that is no http or https URL, "711 发送请求失败!" for a
  // server that cannot be reached, …). Not set when an answer arrived.
  std::optional<text::Text> failure_text{};
};

// The connect and receive limits of a COM request, in milliseconds: both
// timeout × 1000 for a timeout of 1 or more; both 15000 when it is left out, 0
// or negative; for -1 the request object's own limits (60000 to connect, 30000
// to receive).
struct ComLimits {
  long connect_ms;
  long receive_ms;
};
ComLimits ComRequestLimits(std::optional<int> timeout_seconds);

// The request header text of a COM request: the header text, then, when
// `default_headers`, each default line whose key (ignoring case) the text
// lacks, each preceded by CR LF: Accept, Referer (the URL), Accept-Language,
// User-Agent, and Content-Type for kPost; then normalised when asked.
//   BuildComRequestHeaders("http://h/", kGet, "", true, false)
//       == "\r\nAccept: */*\r\nReferer: http://h/\r\nAccept-Language: zh-cn\r\n"
//          "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"
text::Text BuildComRequestHeaders(std::string_view url, Method method, std::string_view header_text,
                                  bool default_headers, bool normalize_headers);

// Runs one exchange. On the wire: the Cookie line (when a cookie text is given
// and not empty; "Cookie:" is first removed from the caller's variable), then
// the header lines in order, a later line of the same name replacing an
// earlier one; the body is the post bytes, else the post text as UTF-8. A
// server that cannot be reached, a broken exchange or a URL that is no http or
// https URL gives an empty body, empty headers and status code 0; with merging
// on, the cookie text is then merged with nothing.
ComResponse ComRequest(std::string_view url, const ComRequestOptions& options = {});

}  // namespace ferrowick::http
