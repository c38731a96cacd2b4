#include "http/transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <mutex>
#include <new>

#include "http/trust_store.h"
#include "http/url_parts.h"
#include "text/text.h"

namespace ferrowick::http::transport {

namespace {

std::mutex trusted_mutex;
std::string trusted_file;

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// Headers libcurl would add on its own, kept off the wire unless the caller's
// lines hold them.
constexpr std::initializer_list<const char*> kServerDefaults = {"Accept", "Expect", "Content-Type"};
constexpr std::initializer_list<const char*> kProxyDefaults = {"Proxy-Connection"};

// What the callbacks collect during one request of a redirect chain.
struct Exchange {
  CURL* curl = nullptr;
  std::string header_block;
  std::string body;
  int status_code = 0;
  bool status_seen = false;   // a status line arrived
  bool headers_done = false;  // the final (non-1xx) header block is complete
  // The receive limit: the exchange ends when no byte has moved for this long.
  std::chrono::milliseconds idle_limit{30000};
  std::chrono::steady_clock::time_point last_activity;
  // The whole-exchange limit, over every request of the chain.
  std::chrono::steady_clock::time_point deadline;
  std::size_t max_body = kMaxResponseBytes;
  std::stop_token stop;
  curl_off_t uploaded = 0;

  void Touch() { last_activity = std::chrono::steady_clock::now(); }
};

// Each line arrives whole. A status line starts the block anew, so the block
// is that of the last response; line ends become CR LF. Lines after the block
// (chunked trailers) are not part of it.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  exchange->Touch();
  const size_t length = size * count;
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  try {
    if (line.starts_with("HTTP/")) {
      exchange->header_block.clear();
      exchange->body.clear();
      exchange->status_seen = true;
      exchange->headers_done = false;
      const std::size_t space = line.find(' ');
      exchange->status_code = space == std::string_view::npos
                                  ? 0
                                  : std::atoi(std::string(line.substr(space + 1, 3)).c_str());
    } else if (!exchange->status_seen || exchange->headers_done) {
      return length;
    }
    exchange->header_block.append(line);
    exchange->header_block += "\r\n";
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (line.empty() && exchange->status_code >= 200) exchange->headers_done = true;
  return length;
}

// Appends each chunk as it comes; the first chunk reserves the announced
// length (never more than the body limit) so a large page is not copied while
// it grows. A chunk that would take the body past the limit is kept up to the
// limit, and the short count ends the transfer as a failed read.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  exchange->Touch();
  const size_t length = size * count;
  try {
    if (exchange->body.empty()) {
      curl_off_t announced = -1;
      curl_easy_getinfo(exchange->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
      if (announced > 0) {
        exchange->body.reserve(
            std::min(static_cast<size_t>(announced), exchange->max_body));
      }
    }
    const size_t room = exchange->max_body - std::min(exchange->max_body, exchange->body.size());
    if (length > room) {
      exchange->body.append(data, room);
      return room;
    }
    exchange->body.append(data, length);
  } catch (const std::bad_alloc&) {
    return 0;  // ends the transfer as a failed read
  }
  return length;
}

// Called by libcurl at least once a second: ends the exchange when no byte
// has arrived or gone out for the receive limit, when the whole-exchange
// deadline has passed, or when a stop is requested. libcurl's own low-speed
// check averages over several seconds, so a body that stops after a few bytes
// would otherwise run on past the limit.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
  auto* exchange = static_cast<Exchange*>(user);
  if (exchange->stop.stop_requested()) return 1;
  const auto now = std::chrono::steady_clock::now();
  if (now >= exchange->deadline) return 1;
  curl_off_t connected_after = 0;
  curl_easy_getinfo(exchange->curl, CURLINFO_CONNECT_TIME_T, &connected_after);
  if (uploaded != exchange->uploaded ||
      connected_after == 0) {  // the connect limit covers connecting
    exchange->uploaded = uploaded;
    exchange->Touch();
  }
  if (now - exchange->last_activity < exchange->idle_limit) return 0;
  return 1;
}

template <typename T>
bool Set(CURL* curl, CURLoption option, T value) {
  return curl_easy_setopt(curl, option, value) == CURLE_OK;
}

// The name of a header line, the text before its colon, without spaces.
std::string_view LineName(std::string_view line) {
  std::string_view name = line.substr(0, line.find(':'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

bool HasLine(const std::vector<std::string>& lines, std::string_view name) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return text::EqualsIgnoreCase(LineName(line), name);
  });
}

// The header list for curl: the lines as given, then an empty "Name:" entry
// for each header curl would add on its own, which keeps it off the wire.
bool BuildList(const std::vector<std::string>& lines, std::initializer_list<const char*> suppressed,
               Slist& list) {
  list.reset();
  curl_slist* head = nullptr;
  auto append = [&](const char* line) {
    curl_slist* next = curl_slist_append(head, line);
    if (next == nullptr) return false;
    head = next;
    return true;
  };
  bool ok = true;
  for (const std::string& line : lines) {
    if (line.find(':') == std::string::npos ||
        line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      ok = false;
      break;
    }
    ok = append(line.c_str());
    if (!ok) break;
  }
  if (ok) {
    for (const char* name : suppressed) {
      if (HasLine(lines, name)) continue;
      ok = append((std::string(name) + ":").c_str());
      if (!ok) break;
    }
  }
  list.reset(head);
  return ok;
}

// Sets the verb and the body; every call starts again from a plain GET.
bool ApplyMethod(CURL* curl, const std::string& verb, std::string_view body) {
  bool ok = Set(curl, CURLOPT_HTTPGET, 1L) &&
            Set(curl, CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
  if (!ok) return false;
  if (verb == "HEAD") return Set(curl, CURLOPT_NOBODY, 1L);
  if (!body.empty() || verb == "POST" || verb == "PUT") {
    ok = Set(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) &&
         Set(curl, CURLOPT_POSTFIELDS, body.empty() ? "" : body.data());
    if (ok && verb != "POST") ok = Set(curl, CURLOPT_CUSTOMREQUEST, verb.c_str());
    return ok;
  }
  if (verb != "GET") return Set(curl, CURLOPT_CUSTOMREQUEST, verb.c_str());
  return true;
}

bool ApplyServerAuth(CURL* curl, const std::optional<Credentials>& auth) {
  if (!auth) {
    return Set(curl, CURLOPT_USERNAME, static_cast<const char*>(nullptr)) &&
           Set(curl, CURLOPT_PASSWORD, static_cast<const char*>(nullptr));
  }
  return Set(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC)) &&
         Set(curl, CURLOPT_USERNAME, auth->user.c_str()) &&
         Set(curl, CURLOPT_PASSWORD, auth->password.c_str());
}

// Where a failed transfer broke off: before the request was out, after it,
// or inside the body.
Outcome Classify(CURLcode code, const Exchange& exchange) {
  if (exchange.headers_done) return Outcome::kReadFailed;
  if (exchange.status_seen) return Outcome::kNoResponse;
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SEND_ERROR:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_PROXY:
      return Outcome::kSendFailed;
    default:
      break;
  }
  long sent = 0;
  curl_easy_getinfo(exchange.curl, CURLINFO_REQUEST_SIZE, &sent);
  return sent > 0 ? Outcome::kNoResponse : Outcome::kSendFailed;
}

// libcurl's hook on each new TLS context: the exchange's shared store
// replaces the one the context would build.
CURLcode OnSslContext(CURL*, void* ssl_context, void* user) {
  return static_cast<const TrustStore*>(user)->Install(ssl_context) ? CURLE_OK
                                                                    : CURLE_SSL_CACERT_BADFILE;
}

// The libcurl type of a proxy URL's scheme; -1 for one it is not to use.
long ProxyType(std::string_view proxy) {
  const std::size_t end = proxy.find("://");
  if (end == std::string_view::npos) return CURLPROXY_HTTP;
  const std::string_view scheme = proxy.substr(0, end);
  if (text::EqualsIgnoreCase(scheme, "http")) return CURLPROXY_HTTP;
  if (text::EqualsIgnoreCase(scheme, "https")) return CURLPROXY_HTTPS;
  if (text::EqualsIgnoreCase(scheme, "socks5")) return CURLPROXY_SOCKS5;
  if (text::EqualsIgnoreCase(scheme, "socks5h")) return CURLPROXY_SOCKS5_HOSTNAME;
  return -1;
}

bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool SameOrigin(const UrlParts& a, const UrlParts& b) {
  return a.secure == b.secure && text::EqualsIgnoreCase(a.host, b.host) && a.port == b.port;
}

}  // namespace

bool Available() {
  static const bool available = [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return false;
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    bool http = false;
    bool https = false;
    for (const char* const* p = info->protocols; p != nullptr && *p != nullptr; ++p) {
      http = http || std::string_view(*p) == "http";
      https = https || std::string_view(*p) == "https";
    }
    return http && https;
  }();
  return available;
}

void SetTrustedCertificates(std::string pem_file) {
  std::lock_guard lock(trusted_mutex);
  trusted_file = std::move(pem_file);
}

std::string TrustedCertificates() {
  std::lock_guard lock(trusted_mutex);
  return trusted_file;
}

std::vector<std::string> HeaderLines(std::string_view block) {
  std::vector<std::string> lines;
  for (std::string& line : text::Split(block, "\r\n")) {
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

Handle::Handle() : raw_(Available() ? curl_easy_init() : nullptr) {}

Handle::~Handle() {
  if (raw_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(raw_));
}

void Handle::Renew() {
  if (raw_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(raw_));
  raw_ = Available() ? curl_easy_init() : nullptr;
}

Response Perform(const Request& request, Handle* handle) {
  Response response;
  std::unique_ptr<Handle> own;
  if (handle == nullptr) {
    own = std::make_unique<Handle>();
    handle = own.get();
  }
  CURL* curl = static_cast<CURL*>(handle->raw());
  auto fail = [&](Outcome outcome) {
    response.outcome = outcome;
    return response;
  };
  if (curl == nullptr) return fail(Outcome::kSessionFailed);
  curl_easy_reset(curl);

  Exchange exchange;
  exchange.curl = curl;
  exchange.deadline = std::chrono::steady_clock::now() +
                      std::chrono::milliseconds(std::max(1L, request.transfer_deadline_ms));
  exchange.max_body = request.max_body_bytes;
  exchange.stop = request.stop;
  std::string trusted;
  {
    std::lock_guard lock(trusted_mutex);
    trusted = trusted_file;
  }
  std::string proxy;
  long proxy_type = CURLPROXY_HTTP;
  if (!request.proxy.empty()) {
    const bool has_scheme = request.proxy.find("://") != std::string::npos;
    proxy_type = ProxyType(request.proxy);
    if (proxy_type < 0 || (!request.proxy_kinds && proxy_type != CURLPROXY_HTTP)) {
      return fail(Outcome::kSessionFailed);
    }
    proxy = has_scheme ? request.proxy : "http://" + request.proxy;
  }
  // An empty proxy option keeps libcurl from reading the environment; left
  // unset, libcurl follows its proxy variables.
  const bool set_proxy = !proxy.empty() || !request.environment_proxy;
  const TrustStore* trust = request.trust;
  const bool session_ok =
      Set(curl, CURLOPT_NOSIGNAL, 1L) &&
      Set(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) &&
      Set(curl, CURLOPT_PROTOCOLS_STR, "http,https") &&
      Set(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") &&
      Set(curl, CURLOPT_SSL_VERIFYPEER, 1L) && Set(curl, CURLOPT_SSL_VERIFYHOST, 2L) &&
      (trust != nullptr || trusted.empty() || Set(curl, CURLOPT_CAINFO, trusted.c_str())) &&
      (trust == nullptr || (Set(curl, CURLOPT_CAINFO, static_cast<const char*>(nullptr)) &&
                            Set(curl, CURLOPT_CAPATH, static_cast<const char*>(nullptr)) &&
                            Set(curl, CURLOPT_PROXY_CAINFO, static_cast<const char*>(nullptr)) &&
                            Set(curl, CURLOPT_PROXY_CAPATH, static_cast<const char*>(nullptr)) &&
                            Set(curl, CURLOPT_SSL_CTX_FUNCTION, &OnSslContext) &&
                            Set(curl, CURLOPT_SSL_CTX_DATA, const_cast<TrustStore*>(trust)))) &&
      Set(curl, CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE)) &&
      Set(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) &&
      Set(curl, CURLOPT_HEADERFUNCTION, &OnHeader) && Set(curl, CURLOPT_HEADERDATA, &exchange) &&
      Set(curl, CURLOPT_WRITEFUNCTION, &OnBody) && Set(curl, CURLOPT_WRITEDATA, &exchange) &&
      (!set_proxy || Set(curl, CURLOPT_PROXY, proxy.c_str())) &&
      (proxy.empty() || Set(curl, CURLOPT_PROXYTYPE, proxy_type));
  if (!session_ok) return fail(Outcome::kSessionFailed);

  exchange.idle_limit = std::chrono::milliseconds(std::max(1L, request.receive_timeout_ms));
  const long receive_seconds = std::max(1L, (request.receive_timeout_ms + 999) / 1000);
  if (!Set(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connect_timeout_ms) ||
      !Set(curl, CURLOPT_LOW_SPEED_LIMIT, 1L) ||
      !Set(curl, CURLOPT_LOW_SPEED_TIME, receive_seconds) || !Set(curl, CURLOPT_TIMEOUT_MS, 0L) ||
      !Set(curl, CURLOPT_NOPROGRESS, 0L) || !Set(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress) ||
      !Set(curl, CURLOPT_XFERINFODATA, &exchange)) {
    return fail(Outcome::kTimeoutsFailed);
  }

  std::string url = request.url;
  if (!Set(curl, CURLOPT_URL, url.c_str())) return fail(Outcome::kConnectionFailed);
  std::optional<UrlParts> current;  // split only when a redirect is followed

  std::string verb = request.verb;
  std::string_view body = request.body;
  if (!ApplyMethod(curl, verb, body)) return fail(Outcome::kRequestFailed);

  std::optional<Credentials> server_auth = request.server_auth;
  if (!ApplyServerAuth(curl, server_auth) ||
      (request.proxy_auth &&
       !(Set(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC)) &&
         Set(curl, CURLOPT_PROXYUSERNAME, request.proxy_auth->user.c_str()) &&
         Set(curl, CURLOPT_PROXYPASSWORD, request.proxy_auth->password.c_str())))) {
    return fail(Outcome::kCredentialsFailed);
  }

  // The cookie engine is never started; this drops whatever the handle might
  // hold, so only the Cookie line of the header list is ever sent.
  if (!Set(curl, CURLOPT_COOKIELIST, "ALL")) return fail(Outcome::kCookieOptionFailed);
  // Redirects are followed here, one request at a time, so each target is
  // checked before anything is sent to it.
  if (!Set(curl, CURLOPT_FOLLOWLOCATION, 0L)) return fail(Outcome::kRedirectOptionFailed);

  std::vector<std::string> lines = request.header_lines;
  Slist header_list;
  Slist proxy_list;
  if (!BuildList(lines, kServerDefaults, header_list) ||
      !BuildList(request.proxy_header_lines, kProxyDefaults, proxy_list) ||
      !Set(curl, CURLOPT_HTTPHEADER, header_list.get()) ||
      !Set(curl, CURLOPT_PROXYHEADER, proxy_list.get())) {
    return fail(Outcome::kHeadersFailed);
  }

  for (int hop = 0;; ++hop) {
    exchange.header_block.clear();
    exchange.body.clear();
    exchange.status_code = 0;
    exchange.status_seen = exchange.headers_done = false;
    exchange.uploaded = 0;
    exchange.Touch();
    const CURLcode code = curl_easy_perform(curl);
    response.outcome = code == CURLE_OK ? Outcome::kOk : Classify(code, exchange);
    if (code == CURLE_OK && !exchange.headers_done) response.outcome = Outcome::kNoResponse;
    const bool follow = response.outcome == Outcome::kOk && request.follow_redirects &&
                        IsRedirect(exchange.status_code) && hop < request.max_redirects;
    char* target = nullptr;
    std::optional<UrlParts> next;
    if (follow && curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &target) == CURLE_OK &&
        target != nullptr) {
      next = SplitUrl(target);
    }
    if (!next) break;

    if (exchange.status_code != 307 && exchange.status_code != 308 && verb != "HEAD") {
      verb = "GET";
      body = {};
    }
    if (!current) current = SplitUrl(url);
    if (!current || !SameOrigin(*current, *next)) {
      server_auth.reset();
      std::erase_if(lines, [](const std::string& line) {
        return text::EqualsIgnoreCase(LineName(line), "Authorization") ||
               text::EqualsIgnoreCase(LineName(line), "Cookie");
      });
      if (!BuildList(lines, kServerDefaults, header_list) ||
          !Set(curl, CURLOPT_HTTPHEADER, header_list.get())) {
        response.outcome = Outcome::kHeadersFailed;
        break;
      }
    }
    url = next->wire_url;
    current = std::move(next);
    if (!Set(curl, CURLOPT_URL, url.c_str()) || !ApplyMethod(curl, verb, body) ||
        !ApplyServerAuth(curl, server_auth)) {
      response.outcome = Outcome::kSendFailed;
      break;
    }
  }
  // libcurl closes the connection of a transfer that ended in an error; a
  // kept handle is renewed on top of that, so that no connection a failed or
  // cut exchange touched (one the server reset, closed or left half-read) can
  // serve the next request, whatever the error was.
  if (response.outcome != Outcome::kOk && own == nullptr) handle->Renew();
  response.header_block = std::move(exchange.header_block);
  response.body = std::move(exchange.body);
  response.status_code = exchange.status_code;
  response.final_url = url;
  return response;
}

}  // namespace ferrowick::http::transport
