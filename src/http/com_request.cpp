#include "http/com_request.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "http/cookie_text.h"
#include "http/header_text.h"
#include "http/status_texts.h"
#include "http/transport.h"
#include "http/url_parts.h"
#include "text/codecs.h"
#include "text/slicing.h"

namespace ferrowick::http {

namespace {

using text::Text;

constexpr long kDefaultLimitMs = 15000;
// What the limits are when the caller leaves them alone (-1): the request
// object's own connect and receive limits.
constexpr long kOwnConnectLimitMs = 60000;
constexpr long kOwnReceiveLimitMs = 30000;

// Every occurrence of `what` removed, ASCII letters matched without case.
void RemoveAllIgnoreCase(Text& text, std::string_view what) {
  for (int at = text::FindIgnoreCase(text, what); at != -1;
       at = text::FindIgnoreCase(text, what, at)) {
    text.erase(static_cast<std::size_t>(at - 1), what.size());
  }
}

// The request's header set: setting a name again replaces its value where it
// stands; an empty value removes it. Names compare without letter case.
class HeaderSet {
 public:
  void Set(std::string_view name, std::string_view value) {
    auto same = [&](const std::pair<std::string, std::string>& entry) {
      return text::EqualsIgnoreCase(entry.first, name);
    };
    auto it = std::find_if(entries_.begin(), entries_.end(), same);
    if (value.empty()) {
      if (it != entries_.end()) entries_.erase(it);
      return;
    }
    if (it != entries_.end()) {
      it->second = value;
    } else {
      entries_.emplace_back(name, value);
    }
  }

  // Sets one "name: value" line, both trimmed (Trim: ASCII and full-width
  // spaces); a line without a colon or with an empty name sets nothing.
  void SetLine(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const Text name = text::Trim(line.substr(0, colon));
    if (name.empty()) return;
    Set(name, text::Trim(line.substr(colon + 1)));
  }

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& [name, value] : entries_) lines.push_back(name + ": " + value);
    return lines;
  }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

// The header lines of a block without its status line, as the request
// object reports them: each line ending in CR LF, then the empty line.
Text HeadersWithoutStatusLine(const std::string& block) {
  const std::size_t line_end = block.find("\r\n");
  return line_end == std::string::npos ? Text() : block.substr(line_end + 2);
}

}  // namespace

RequestObject::RequestObject() : handle_(std::make_unique<transport::Handle>()) {}
RequestObject::~RequestObject() = default;

ComLimits ComRequestLimits(std::optional<int> timeout_seconds) {
  const int timeout = timeout_seconds.value_or(0);
  if (timeout == -1) return {kOwnConnectLimitMs, kOwnReceiveLimitMs};
  const long limit = timeout >= 1 ? timeout * 1000L : kDefaultLimitMs;
  return {limit, limit};
}

Text BuildComRequestHeaders(std::string_view url, Method method, std::string_view header_text,
                            bool default_headers, bool normalize_headers) {
  Text headers(header_text);
  if (default_headers) {
    const std::pair<std::string_view, Text> defaults[] = {
        {"Accept:", "Accept: */*"},
        {"Referer:", "Referer: " + Text(url)},
        {"Accept-Language:", "Accept-Language: zh-cn"},
        {"User-Agent:", "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"},
        {"Content-Type:", method == kPost ? "Content-Type: application/x-www-form-urlencoded" : ""},
    };
    for (const auto& [key, line] : defaults) {
      if (line.empty() || text::FindIgnoreCase(headers, key) != -1) continue;
      headers += "\r\n";
      headers += line;
    }
  }
  if (normalize_headers) headers = NormalizeHeaders(headers);
  return headers;
}

ComResponse ComRequest(std::string_view url, const ComRequestOptions& options) {
  ComResponse response;
  std::unique_ptr<RequestObject> own;
  RequestObject* object = options.request_object;
  if (object == nullptr) {
    own = std::make_unique<RequestObject>();
    object = own.get();
  }
  if (object->handle().raw() == nullptr) {  // no request object: nothing else written
    response.failure_text = Text(status::kSessionFailed);
    return response;
  }

  Method method = options.method.value_or(kGet);
  if (!IsTableMethod(method)) method = kGet;

  transport::Request request;
  request.verb = kMethodVerbs[method];
  const ComLimits limits = ComRequestLimits(options.timeout_seconds);
  request.connect_timeout_ms = limits.connect_ms;
  request.receive_timeout_ms = limits.receive_ms;
  request.proxy = options.proxy.value_or(Text());
  request.follow_redirects = !options.no_redirect.value_or(false);

  const Text headers = BuildComRequestHeaders(url, method, options.header_text.value_or(Text()),
                                              options.default_headers.value_or(true),
                                              options.normalize_headers.value_or(true));

  const Text proxy_user = options.proxy_user.value_or(Text());
  const Text proxy_password = options.proxy_password.value_or(Text());
  if (!request.proxy.empty() && !proxy_user.empty()) {
    const int flags = options.credential_flags.value_or(1);
    if (flags == 1) {
      // The proxy's basic credentials travel as this one line, to the proxy
      // only (in the CONNECT of an https request).
      request.proxy_header_lines.push_back("Proxy-Authorization: Basic " +
                                           text::Base64Encode(proxy_user + ":" + proxy_password));
    } else if (flags == 0) {
      request.server_auth = transport::Credentials{proxy_user, proxy_password};
    }
  }

  HeaderSet header_set;
  if (options.cookie_text != nullptr) {
    RemoveAllIgnoreCase(*options.cookie_text, "Cookie:");
    header_set.Set("Cookie", text::Trim(*options.cookie_text));
  }
  if (headers.find("\r\n") == Text::npos) {
    header_set.SetLine(headers);
  } else {
    for (const Text& line : text::Split(headers, "\r\n")) {
      if (line.empty()) continue;
      const std::size_t colon = line.find(':');
      if (colon != Text::npos &&
          text::Trim(std::string_view(line).substr(0, colon)) == "Connection" &&
          text::Trim(std::string_view(line).substr(colon + 1)) == "keep-alive") {
        continue;
      }
      header_set.SetLine(line);
    }
  }
  request.header_lines = header_set.Lines();

  std::string body;
  if (options.post_bytes && !options.post_bytes->empty()) {
    request.body = *options.post_bytes;
  } else {
    body = text::TextToUtf8(options.post_text.value_or(Text()));
    request.body = body;
  }

  transport::Response answer;
  const std::optional<UrlParts> parts = SplitUrl(url);
  if (parts) {
    request.url = parts->wire_url;
    answer = transport::Perform(request, &object->handle());
  }
  Text returned_headers;
  if (parts && answer.outcome == transport::Outcome::kOk) {
    response.body = std::move(answer.body);
    returned_headers = HeadersWithoutStatusLine(answer.header_block);
    response.status_code = answer.status_code;
  } else {
    response.status_code = 0;  // no answer: empty body and headers, no cookies
    response.failure_text =
        Text(parts ? status::FailureText(answer.outcome) : std::string_view(status::kBadUrl));
  }
  Text cookies = CollectSetCookies(returned_headers);
  if (options.merge_cookies.value_or(true) && options.cookie_text != nullptr) {
    cookies = MergeCookies(*options.cookie_text, cookies);
    *options.cookie_text = cookies;
  }
  response.returned_headers = std::move(returned_headers);
  response.returned_cookies = std::move(cookies);
  return response;
}

}  // namespace ferrowick::http
