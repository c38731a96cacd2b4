// The one HTTP transport both clients share: a libcurl easy handle per call
// speaking HTTP/1.1, only http and https (also after a redirect), TLS peers and
// host names verified, exactly the given header lines on the wire (plus Host
// and Content-Length), curl's cookie engine off, and the header block of the
// final response only. Each client keeps its own header and cookie rules.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace ferrowick::http::transport {

// The most body bytes one response may bring: past it the exchange ends as a
// failed read, keeping the bytes up to the limit, so a page without end can
// never exhaust memory.
inline constexpr std::size_t kMaxResponseBytes = std::size_t{64} << 20;

// The longest one exchange may take from its start to its last byte, redirects
// included: a body that trickles in just fast enough to keep the receive limit
// from tripping still ends.
inline constexpr long kTransferDeadlineMs = 5 * 60 * 1000;

// True once libcurl's global initialisation has succeeded and the library
// speaks http and https; the first call initialises it.
bool Available();

// Replaces the default certificate authorities with those of one PEM file for
// every later exchange; an empty path restores the system's bundle. Tests use
// it to trust a certificate they make themselves.
void SetTrustedCertificates(std::string pem_file);
// The file SetTrustedCertificates named; empty: the system's bundle.
std::string TrustedCertificates();

class TrustStore;

struct Credentials {
  std::string user;
  std::string password;
};

// Where an exchange ended, in the order its steps run.
enum class Outcome {
  kOk,                    // a whole response arrived; any HTTP status counts
  kSessionFailed,         // no transport handle
  kTimeoutsFailed,        // the limits could not be set
  kConnectionFailed,      // the address or proxy could not be set
  kRequestFailed,         // the method or body could not be set
  kCredentialsFailed,     // server or proxy credentials could not be set
  kCookieOptionFailed,    // the cookie engine could not be kept off
  kRedirectOptionFailed,  // redirect following could not be set
  kHeadersFailed,         // a header line is no valid line, or the list failed
  kSendFailed,            // name resolution, connect, TLS or sending failed
  kNoResponse,            // the request went out but no whole header block came back
  kReadFailed,            // the header block came, the body broke off
};

struct Request {
  std::string url;  // a checked http or https URL (SplitUrl's wire_url)
  std::string verb = "GET";
  std::string_view body;  // sent as it is, with Content-Length; must outlive Perform
  // Header lines sent to the server in this order, each "Name: value" without
  // CR LF. A line without a colon, or with CR, LF or NUL in it, is refused.
  std::vector<std::string> header_lines;
  // Header lines sent to the proxy as well (in a CONNECT for https).
  std::vector<std::string> proxy_header_lines;
  // "host:port" of an HTTP proxy or an http:// URL; with `proxy_kinds` also
  // an https://, socks5:// or socks5h:// URL (socks5h: the proxy resolves
  // the host name). Empty: none, whatever the environment says, unless
  // `environment_proxy`. Any other scheme fails as kSessionFailed.
  std::string proxy;
  bool proxy_kinds = false;
  // With no proxy: libcurl's proxy variables of the environment (http_proxy,
  // https_proxy, all_proxy, no_proxy) say which requests go through which.
  bool environment_proxy = false;
  // Trusted authorities for this exchange's TLS, shared with other exchanges
  // (the server's and an https proxy's); null: the process's (see
  // SetTrustedCertificates). Must outlive Perform.
  const TrustStore* trust = nullptr;
  std::optional<Credentials> server_auth;  // basic, sent with the first request
  std::optional<Credentials> proxy_auth;   // basic, to the proxy
  long connect_timeout_ms = 30000;         // name resolution and connect
  long receive_timeout_ms = 30000;         // no byte in either direction for this long
  // The whole exchange, from the start of Perform to the last byte; it ends
  // where it stands when this runs out (below 1: 1).
  long transfer_deadline_ms = kTransferDeadlineMs;
  std::size_t max_body_bytes = kMaxResponseBytes;  // see kMaxResponseBytes
  // A stop request ends the exchange where it stands within about a second,
  // classified like a receive time-out.
  std::stop_token stop;
  bool follow_redirects = true;
  int max_redirects = 10;
};

struct Response {
  Outcome outcome = Outcome::kSessionFailed;
  // The final response's status line and header lines, each ending in CR LF,
  // then the empty line; empty when no status line arrived.
  std::string header_block;
  std::string body;       // the final response's body, as far as it came
  int status_code = 0;    // 0 when no status line arrived
  std::string final_url;  // the URL the final response came from
};

// A transport handle that may serve several exchanges one after another (never
// two at once); each exchange starts from a clean handle: every option is set
// afresh and the cookie store is emptied. What a handle keeps between
// exchanges is only what libcurl keeps across a reset: its open connections
// (reused for the next request to the same scheme, host and port when the
// server left them open and the TLS settings match), its TLS sessions (a new
// connection to the same server resumes one) and its name cache. An exchange
// that fails or is cut short renews the handle, so none of its connections
// serves another request.
class Handle {
 public:
  Handle();
  ~Handle();
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  void* raw() const { return raw_; }
  // Closes every connection the handle keeps and forgets its TLS sessions:
  // it is a fresh handle afterwards.
  void Renew();

 private:
  void* raw_;
};

// The lines of a header block split at CR LF, empty lines left out.
//   HeaderLines("A: 1\r\n\r\nB: 2\r\n") == {"A: 1", "B: 2"}
std::vector<std::string> HeaderLines(std::string_view block);

// Runs one exchange, following redirects to http and https targets only when
// asked: 301, 302 and 303 turn into a GET without body (HEAD stays HEAD), 307
// and 308 repeat the method and body. A redirect to any other scheme, or past
// max_redirects, is not followed and its response is the final one. Server
// credentials and Authorization and Cookie lines go to the first origin only.
// `handle` is used when given (its kept connections may serve this exchange),
// else a fresh one serves this call and closes its connection at the end.
Response Perform(const Request& request, Handle* handle = nullptr);

}  // namespace ferrowick::http::transport
