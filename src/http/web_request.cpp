#include "http/web_request.h"

#include <string>
#include <vector>

#include "http/cookie_text.h"
#include "http/header_text.h"
#include "http/response_decoding.h"
#include "http/status_texts.h"
#include "http/transport.h"
#include "http/url_parts.h"
#include "text/slicing.h"
#include "threads/wait.h"

namespace ferrowick::http {

namespace {

using text::Text;

// A default request header: appended when its presence key occurs nowhere in
// the block built so far (a substring search that ignores letter case).
struct DefaultHeader {
  std::string_view key;
  std::string_view line;
  bool post_only;
};

// The colon and space in a key keep "Accept: " from being found inside "Accept-Encoding: ", so the
// two lines are judged separately.
constexpr DefaultHeader kDefaultHeaders[] = {
    {"User-Agent: ",
     "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)", false},
    {"Accept: ", "Accept: text/html, application/xhtml+xml, */*", false},
    {"Accept-Encoding: ", "Accept-Encoding: gbk, GB2312", false},
    {"Accept-Language: ", "Accept-Language: zh-cn", false},
    {"Content-Type:", "Content-Type: application/x-www-form-urlencoded", true},
    {"Cache-Control: ", "Cache-Control: no-cache", false},
};

constexpr int kDefaultTimeoutMs = 30000;

// Removes every occurrence of `what` (exact bytes) from `text`.
void RemoveAll(Text& text, std::string_view what) {
  // The search resumes at the erase point, not past it: the rest of the text has moved down and
  // another match may start right there.
  for (std::size_t at = text.find(what); at != Text::npos; at = text.find(what, at)) {
    text.erase(at, what.size());
  }
}

}  // namespace

long WebRequestLimitMs(std::optional<int> timeout_seconds) {
  const int seconds = timeout_seconds.value_or(0);
  return seconds > 0 ? seconds * 1000L : kDefaultTimeoutMs;
}

Text BuildWebRequestHeaders(Method method, std::string_view header_text,
                            std::string_view cookie_text, bool default_headers,
                            bool normalize_headers) {
  Text block;
  if (!header_text.empty()) {
    block = header_text;
    block += "\r\n";
  }
  if (default_headers) {
    for (const DefaultHeader& header : kDefaultHeaders) {
      if (header.post_only && method != kPost) continue;
      if (text::FindIgnoreCase(block, header.key) != -1) continue;
      block += header.line;
      block += "\r\n";
    }
  }
  // Normalising comes before the removal below, which matches exact bytes. The cookie line is
  // appended later still and so goes out as given.
  if (normalize_headers) block = NormalizeHeaders(block);
  if (block.find("Connection") != Text::npos && HeaderValue(block, "Connection") == "keep-alive") {
    RemoveAll(block, "Connection: keep-alive\r\n");
  }
  if (text::FindIgnoreCase(block, "Cookie:") == -1 && !cookie_text.empty()) {
    // "a=1" gets the name put before it, while a text that already contains "Cookie:" gets only
    // the line break, so the name is not written twice.
    block += text::FindIgnoreCase(cookie_text, "Cookie:") == -1 ? "\r\nCookie: " : "\r\n";
    block += cookie_text;
    block += "\r\n";
  }
  return block;
}

WebResponse WebRequest(std::string_view url, const WebRequestOptions& options) {
  WebResponse response;
  auto fail = [&](std::string_view status_text) {
    response.status_text = Text(status_text);
    response.text.clear();
    return response;
  };

  if (!transport::Available()) return fail(status::kNoTransport);
  const std::optional<UrlParts> parts = SplitUrl(url);
  if (!parts) return fail(status::kBadUrl);

  const Method method = options.method.value_or(kGet);
  const Text empty;
  const Text& cookie_text = options.cookie_text != nullptr ? *options.cookie_text : empty;

  transport::Request request;
  request.url = parts->wire_url;
  request.verb = IsTableMethod(method) ? kMethodVerbs[method] : kMethodVerbs[kGet];
  request.proxy = options.proxy.value_or(Text());
  request.connect_timeout_ms = request.receive_timeout_ms =
      WebRequestLimitMs(options.timeout_seconds);
  const Text user = options.user_name.value_or(Text());
  const Text password = options.password.value_or(Text());
  if (!user.empty() && !password.empty())
    request.server_auth = transport::Credentials{user, password};
  const Text proxy_user = options.proxy_user.value_or(Text());
  const Text proxy_password = options.proxy_password.value_or(Text());
  if (!proxy_user.empty() && !proxy_password.empty()) {
    request.proxy_auth = transport::Credentials{proxy_user, proxy_password};
  }
  request.follow_redirects = !options.no_redirect.value_or(false);
  if (options.transfer_deadline_ms.value_or(0) > 0) {
    request.transfer_deadline_ms = *options.transfer_deadline_ms;
  }
  request.stop = options.stop;
  request.environment_proxy = options.environment_proxy;
  request.proxy_kinds = options.proxy_kinds;
  request.trust = options.trust;

  const Text block = BuildWebRequestHeaders(method, options.header_text.value_or(Text()),
                                            cookie_text, options.default_headers.value_or(true),
                                            options.normalize_headers.value_or(true));
  request.header_lines = transport::HeaderLines(block);

  const Text post_text = options.post_text.value_or(Text());
  request.body = options.post_bytes && !options.post_bytes->empty()
                     ? std::string_view(*options.post_bytes)
                     : std::string_view(post_text);

  transport::Response answer = transport::Perform(request, options.connection);
  // A whole response, or one whose body broke off, goes on; every other
  // outcome ends the request with its numbered text.
  const bool answered = answer.outcome == transport::Outcome::kOk ||
                        answer.outcome == transport::Outcome::kReadFailed;
  if (!answered) return fail(status::FailureText(answer.outcome));

  // The response header block: status line, header lines, the empty line.
  const Text& headers = answer.header_block;
  response.returned_headers = headers;
  if (answer.outcome == transport::Outcome::kReadFailed) {
    // A body that broke off stays visible as such: the status text keeps the
    // failed read instead of the status line.
    response.status_text = Text(status::FailureText(answer.outcome));
  } else {
    const std::size_t line_end = headers.find("\r\n", 9);
    response.status_text = headers.size() > 9 ? headers.substr(9, line_end - 9) : Text();
  }

  Text cookies = CollectSetCookies(headers);
  for (const Text& line : text::Split(headers, "\r\n")) {
    if (line.size() >= 10 &&
        text::EqualsIgnoreCase(std::string_view(line).substr(0, 10), "Location: ")) {
      response.returned_location = line.substr(10);
    }
    threads::Pump();  // keeps the window responsive when called on its thread
  }
  if (options.merge_cookies.value_or(true) && options.cookie_text != nullptr &&
      !options.cookie_text->empty()) {
    cookies = MergeCookies(*options.cookie_text, cookies);
    *options.cookie_text = cookies;
  }
  response.returned_cookies = std::move(cookies);

  response.text = DecodeResponseText(answer.body);
  response.returned_body = std::move(answer.body);
  return response;
}

}  // namespace ferrowick::http
